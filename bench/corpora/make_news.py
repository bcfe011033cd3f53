#!/usr/bin/python3
"""Writes a news-like Chinese text of about SIZE characters: dispatches made from sentence
patterns, filled with the dictionary's names of people, places and organisations, its nouns,
verbs and time words, each story keeping its own cast, as news does. Deterministic for a seed.

usage: make_news.py DICT.TXT SIZE [--seed N] > news.txt
"""
import argparse
import random
import sys

PATTERNS = [
    "{place}{time}电 {org}{time2}在{place2}召开{topic}工作会议，{person}出席会议并讲话。",
    "{person}表示，{topic}事关{place}长远发展，各级{org}要切实{verb}相关{noun}。",
    "据{org}介绍，今年以来{place}累计{verb}{noun}{num}项，同比增长{pct}。",
    "会议指出，要坚持{topic}，进一步{verb}{noun}，推动{place}经济社会高质量发展。",
    "{person}在{place2}调研时强调，要把{topic}作为当前的重要任务，扎实{verb}{noun}。",
    "记者从{org}获悉，{place}{time2}启动{topic}专项行动，重点{verb}{noun}和{noun2}。",
    "{org}负责人{person}说，下一步将继续{verb}{noun}，确保{topic}取得实效。",
    "数据显示，{place}{time2}{noun}总量达到{num}万，比上年增长{pct}。",
    "{person}指出，{noun}和{noun2}是{topic}的关键，必须{verb}到位。",
    "在{place2}，{org}组织{num}名工作人员深入基层，帮助群众{verb}{noun}。",
    "专家认为，{topic}将对{place}的{noun}产生深远影响。",
    "{time}，{person}会见了来访的{place2}{org}代表团，双方就{topic}深入交换意见。",
    "{org}发布通知，要求各地{verb}{noun}，切实保障{noun2}安全。",
    "当天，{person}还考察了{place2}的{noun}项目，听取了{org}的工作汇报。",
    "据了解，{place}已建成{noun}{num}个，覆盖{noun2}{num2}余户。",
]


def main():
    p = argparse.ArgumentParser()
    p.add_argument('dictionary')
    p.add_argument('size', type=int)
    p.add_argument('--seed', type=int, default=1)
    a = p.parse_args()
    by_tag = {}
    for line in open(a.dictionary, encoding='utf-8'):
        parts = line.split()
        if len(parts) >= 3 and len(parts[0]) >= 2 and int(parts[1]) >= 20:
            by_tag.setdefault(parts[2], []).append(parts[0])
    rng = random.Random(a.seed)
    pick = lambda tag: rng.choice(by_tag[tag])
    out, size = [], 0
    while size < a.size:
        # A story: its own people, places, bodies and topic, reused sentence after sentence.
        cast = {
            'person': [pick('nr') for _ in range(2)],
            'place': [pick('ns') for _ in range(3)],
            'org': [pick('nt') for _ in range(2)],
            'topic': [pick('n') + pick('vn') for _ in range(2)],
            'noun': [pick('n') for _ in range(4)],
            'verb': [pick('v') for _ in range(3)],
            'time': [pick('t') for _ in range(2)],
        }
        story = []
        for _ in range(rng.randint(4, 9)):
            s = rng.choice(PATTERNS).format(
                place=rng.choice(cast['place']), place2=rng.choice(cast['place']),
                time=rng.choice(cast['time']), time2=rng.choice(cast['time']),
                org=rng.choice(cast['org']), person=rng.choice(cast['person']),
                topic=rng.choice(cast['topic']), noun=rng.choice(cast['noun']),
                noun2=rng.choice(cast['noun']), verb=rng.choice(cast['verb']),
                num=rng.randint(2, 999), num2=rng.randint(2, 99),
                pct=f"{rng.randint(1, 30)}.{rng.randint(0, 9)}%")
            story.append(s)
        text = ''.join(story)
        out.append(text)
        size += len(text)
    sys.stdout.write('\n\n'.join(out) + '\n')


if __name__ == '__main__':
    main()

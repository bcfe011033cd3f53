#!/usr/bin/python3
"""Writes reference_fixtures.json: what python3-jieba gives for the texts and calls below.

Run by hand when a case is added (never by the suite, which compares with the file):
    /usr/bin/python3 tests/python/pin_reference.py
"""
import json
import logging
import os
import sys

import jieba
import jieba.analyse
import jieba.posseg

jieba.setLogLevel(logging.ERROR)

TEXTS = [
    "我来到北京清华大学",
    "小明硕士毕业于中国科学院计算所，后在日本京都大学深造",
    "a  b，，c\r\n好...呀\n\n",
    "我来到北京清华大学 T恤A股3.14%和...那",
    "他说...那是ab.cd和+#&.还有C++与C#",
    "１１０１年，Привет мир 50% T-shirt 2.5kg，ｅｍａｉｌ：a_b@c.com",
    "天安門廣場上的人們，讀書寫字",
    "\u3000\u3000第一章\t开始 \u00a0 结束\u2028下一行",
    "𠀀𩀨二噁英是一种有毒物质",
    "",
    "   ",
    "工信处女干事每月经过下属科室都要亲口交代24口交换机等技术性器件的安装工作",
    "李小福是创新办主任也是云计算方面的专家; 什么是八一双鹿 例如我输入一个带“韩玉赏鉴”的标题",
]

USER_LINES = [
    "云计算 5",
    "李小福 2 nr",
    "创新办 3 i",
    "easy_install 3 eng",
    "好用 300",
    "韩玉赏鉴 3 nz",
    "八一双鹿",
    "台中",
]


def calls(tok, pos):
    out = []
    for t in TEXTS:
        row = {"text": t}
        row["lcut"] = tok.lcut(t)
        row["lcut_no_hmm"] = tok.lcut(t, HMM=False)
        row["lcut_all"] = tok.lcut(t, cut_all=True)
        row["lcut_for_search"] = tok.lcut_for_search(t)
        row["lcut_for_search_no_hmm"] = tok.lcut_for_search(t, HMM=False)
        row["tokenize"] = [list(x) for x in tok.tokenize(t)]
        row["tokenize_search"] = [list(x) for x in tok.tokenize(t, mode="search")]
        row["posseg"] = [list(p) for p in pos.lcut(t)]
        row["posseg_no_hmm"] = [list(p) for p in pos.lcut(t, HMM=False)]
        out.append(row)
    return out


def keywords(tfidf, textrank):
    out = []
    for t in TEXTS:
        out.append({
            "text": t,
            "tfidf": [list(x) for x in tfidf.extract_tags(t, topK=None, withWeight=True)],
            "tfidf_pos": [[list(p), w] for p, w in tfidf.extract_tags(
                t, topK=5, withWeight=True, allowPOS=("n", "nr", "ns", "v", "eng", "x"),
                withFlag=True)],
            "textrank": [list(x) for x in textrank.textrank(t, topK=None, withWeight=True)],
            "textrank_flag": [[list(p), w] for p, w in textrank.textrank(
                t, topK=None, withWeight=True, withFlag=True)],
        })
    return out


def main():
    fixtures = {"jieba": jieba.__version__}
    fixtures["plain"] = calls(jieba.Tokenizer(), jieba.posseg.POSTokenizer(jieba.Tokenizer()))
    # Before any word is deleted: the reference keeps deleted words for every tokenizer at once.
    fixtures["keywords"] = keywords(jieba.analyse.TFIDF(), jieba.analyse.TextRank())
    user = jieba.Tokenizer()
    user.load_userdict(USER_LINES)
    user.add_word("石墨烯")
    user.add_word("凱特琳", 10, "nr")
    user.del_word("自定义词")
    user.del_word("中国科学院")
    fixtures["user_lines"] = USER_LINES
    fixtures["user"] = calls(user, jieba.posseg.POSTokenizer(user))
    fixtures["suggest"] = [
        [["台中"], user.suggest_freq("台中")],
        [["中", "将"], user.suggest_freq(("中", "将"))],
        [["今天天气"], user.suggest_freq("今天天气")],
        [["北京", "清华"], user.suggest_freq(("北京", "清华"))],
    ]
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference_fixtures.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(fixtures, f, ensure_ascii=False, indent=0)
        f.write("\n")


if __name__ == "__main__":
    sys.exit(main())

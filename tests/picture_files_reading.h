// Reading back the pictures the tests make: a file's bytes, and the texts an SVG holds.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <string>
#include <vector>

namespace cipin::testing {

// read_all: the bytes of the file at `path`, or "" when it cannot be read.
inline std::string read_all(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// svg_texts: the texts of an SVG file's <text> elements; fails the test when the file cannot be
// read or is not well formed.
inline std::vector<std::string> svg_texts(const std::string& path) {
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  QXmlStreamReader svg(&file);
  std::vector<std::string> texts;
  while (!svg.atEnd()) {
    if (svg.readNext() == QXmlStreamReader::StartElement && svg.name() == QStringLiteral("text")) {
      texts.push_back(svg.readElementText().toStdString());
    }
  }
  EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
  return texts;
}

}  // namespace cipin::testing

// captured_streams: what a window writes as its diagnostic lines, and to standard error, captured
// for the window's tests.
#pragma once

#include <unistd.h>

#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

namespace cipin::gui::testing {

// Captures what a window writes as its diagnostic lines.
class captured_output {
 public:
  captured_output() : file_(std::tmpfile()) {}
  ~captured_output() { std::fclose(file_); }
  captured_output(const captured_output&) = delete;
  captured_output& operator=(const captured_output&) = delete;
  std::FILE* file() const { return file_; }
  // Everything written since the last call.
  QString take() {
    std::fflush(file_);
    long end = std::ftell(file_);
    std::string text(static_cast<std::size_t>(end - read_), '\0');
    std::fseek(file_, read_, SEEK_SET);
    std::size_t got = std::fread(text.data(), 1, text.size(), file_);
    text.resize(got);
    read_ = end;
    std::fseek(file_, end, SEEK_SET);
    return QString::fromStdString(text);
  }

 private:
  std::FILE* file_;
  long read_ = 0;
};

// Captures what is written to standard error while it lives.
class captured_stderr {
 public:
  captured_stderr() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~captured_stderr() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  captured_stderr(const captured_stderr&) = delete;
  captured_stderr& operator=(const captured_stderr&) = delete;
  QString text() const {
    std::fflush(stderr);
    std::rewind(file_);
    std::string all;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
      all.append(buffer, n);
    return QString::fromStdString(all);
  }
  // The lines written, without empty ones.
  QStringList lines() const { return text().split('\n', Qt::SkipEmptyParts); }

 private:
  std::FILE* file_;
  int saved_;
};

}  // namespace cipin::gui::testing

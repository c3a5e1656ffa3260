#include "library/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#if !defined(_WIN32)
#include <fcntl.h>

#include "platform/unique_fd.h"
#endif

namespace dalvenix::library {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

#if defined(_WIN32)

// The trace file, opened for appending. Null when none is configured, and
// when it cannot be opened, with `error` set then.
File open_trace(int& error) {
  const wchar_t* path = _wgetenv(L"DALVENIX_SIM_TRACE");
  if (path == nullptr || *path == L'\0') return nullptr;
  File file(_wfopen(path, L"ab"));
  if (file == nullptr) error = errno;
  return file;
}

#else

File open_trace(int& error) {
  const char* path = std::getenv("DALVENIX_SIM_TRACE");
  if (path == nullptr || *path == '\0') return nullptr;
  // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of
  // holding the call, and the program with it, until one comes. O_NOCTTY: a
  // terminal named as the trace does not become the program's own.
  UniqueFd fd(open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd) {
    error = errno;
    return nullptr;
  }
  // Once open, writes wait for a slow reader, so that no line is lost or cut.
  const int flags = fcntl(fd.get(), F_GETFL);
  File file;
  if (flags >= 0 && fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) == 0) {
    file.reset(fdopen(fd.get(), "ab"));
  }
  if (file == nullptr) {
    error = errno;
    return nullptr;
  }
  static_cast<void>(fd.release());  // the FILE owns it now
  return file;
}

#endif

}  // namespace

std::string escaped(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      case '\\': text += "\\\\"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char code[5];
          std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(byte));
          text += code;
        } else {
          text += c;
        }
    }
  }
  return text;
}

std::string decimal(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return text;
}

void Trace::report_failure(int error) {
  if (failure_reported_) return;
  failure_reported_ = true;
  const char* path = std::getenv("DALVENIX_SIM_TRACE");
  std::fprintf(stderr,
               "dalvenix stand-in: cannot write the trace file DALVENIX_SIM_TRACE=\"%s\" (%s); "
               "calls go on untraced\n",
               escaped(path != nullptr ? path : "").c_str(), std::strerror(error));
}

void Trace::write(std::string_view line) {
  int error = 0;
  const File file = open_trace(error);
  if (file == nullptr) {
    if (error != 0) report_failure(error);
    return;
  }
  const std::string text = escaped(line) + "\n";
  // Flushed at once; a full disk shows here.
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
      std::fflush(file.get()) != 0) {
    report_failure(errno);
  }
}

}  // namespace dalvenix::library

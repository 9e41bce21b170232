#include "platform/backends/sdl/startup_notice.h"

#include <cstdlib>

namespace {
// Launchers make names of some tens of bytes (launcher, pid, host, program, time); a
// name this long is no launcher's.
constexpr size_t kLongestId = 1024;

// Whether s[i..] starts a well-formed UTF-8 sequence other than ASCII; its length in n.
bool Utf8Sequence(const std::string& s, size_t i, size_t& n) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  unsigned int cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return false;
  }
  if (i + n > s.size()) return false;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF; no C1 controls either.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return false;
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  return cp >= 0xA0;
}
}  // namespace

bool StartupIdFit(const std::string& id) {
  if (id.empty() || id.size() > kLongestId) return false;
  for (size_t i = 0; i < id.size();) {
    const unsigned char c = static_cast<unsigned char>(id[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return false;
      ++i;
      continue;
    }
    size_t n = 0;
    if (!Utf8Sequence(id, i, n)) return false;
    i += n;
  }
  return true;
}

std::string TakeStartupId(bool& refused) {
  refused = false;
  const char* value = std::getenv("DESKTOP_STARTUP_ID");
  if (!value) return {};
  std::string id = value;
  unsetenv("DESKTOP_STARTUP_ID");
  if (id.empty()) return {};
  if (!StartupIdFit(id)) {
    refused = true;
    return {};
  }
  return id;
}

std::string StartupRemoveMessage(const std::string& id) {
  std::string m = "remove: ID=\"";
  for (char c : id) {
    if (c == '"' || c == '\\') m += '\\';
    m += c;
  }
  m += '"';
  return m;
}

std::vector<std::string> StartupMessagePieces(const std::string& message) {
  std::string all = message;
  all += '\0';
  std::vector<std::string> pieces;
  for (size_t at = 0; at < all.size(); at += 20) {
    std::string piece = all.substr(at, 20);
    piece.resize(20, '\0');
    pieces.push_back(piece);
  }
  return pieces;
}

// A small JSON writer for the probe's one-line answers. Strings are written
// with every code unit outside printable ASCII as \uXXXX, so the answer is
// plain ASCII whatever the texts hold (lone surrogates included).
#pragma once

#include <windows.h>

#include <string>

namespace probe {

class Json {
 public:
  Json& begin() { return separate().raw('{'); }
  Json& end() {
    first_ = false;
    return raw('}');
  }
  Json& beginList() { return separate().raw('['); }
  Json& endList() {
    first_ = false;
    return raw(']');
  }

  // A member's name; the value that follows needs no separator of its own.
  Json& key(const char* name) {
    separate();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    first_ = true;
    return *this;
  }

  Json& text(const wchar_t* value, std::size_t length) {
    separate();
    out_ += '"';
    for (std::size_t i = 0; i < length; ++i) {
      const wchar_t unit = value[i];
      if (unit == L'"' || unit == L'\\') {
        out_ += '\\';
        out_ += static_cast<char>(unit);
      } else if (unit >= 0x20 && unit < 0x7F) {
        out_ += static_cast<char>(unit);
      } else {
        char escaped[8];
        wsprintfA(escaped, "\\u%04x", static_cast<unsigned>(unit));
        out_ += escaped;
      }
    }
    out_ += '"';
    return *this;
  }
  Json& text(const std::wstring& value) { return text(value.data(), value.size()); }
  Json& text(const char* value) {
    separate();
    out_ += '"';
    out_ += value;
    out_ += '"';
    return *this;
  }

  Json& number(long long value) {
    separate();
    out_ += std::to_string(value);
    return *this;
  }
  Json& boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    return *this;
  }
  Json& null() {
    separate();
    out_ += "null";
    return *this;
  }
  Json& rect(const RECT& area) {
    beginList();
    number(area.left).number(area.top).number(area.right).number(area.bottom);
    return endList();
  }
  Json& handle(const void* value) {
    return number(static_cast<long long>(reinterpret_cast<UINT_PTR>(value)));
  }

  const std::string& str() const { return out_; }

 private:
  Json& raw(char c) {
    out_ += c;
    first_ = c == '{' || c == '[';
    return *this;
  }
  Json& separate() {
    if (!first_ && !out_.empty()) out_ += ',';
    first_ = false;
    return *this;
  }

  std::string out_;
  bool first_ = true;
};

}  // namespace probe

#pragma once
// Registry data as reg shows it (query) and reads it (add /t /d).
#include <cstdint>
#include <string>

#include "regfile/RegValue.h"

namespace zel::reg {

// "REG_SZ", ...; "0x<type>" for a type without a name.
std::wstring TypeText(std::uint32_t type);
// Strings as they are, REG_MULTI_SZ joined with "\0", numbers as 0x<hex>, bytes as upper-case hex.
std::wstring DataText(std::uint32_t type, const regfile::Bytes& data);
// One value line of query: four blanks, name ("(Default)" for ""), type, data, four blanks apart.
std::wstring ValueLine(const std::wstring& name, std::uint32_t type, const regfile::Bytes& data);
// "(Default)" for the default value, else the name.
std::wstring ShownName(const std::wstring& name);

// The /t types reg add takes: REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_DWORD, REG_QWORD,
// REG_BINARY, REG_NONE (any case).
bool ParseType(const std::wstring& name, std::uint32_t& type);
// The data of /d for `type`. Numbers are decimal or 0x-hex; binary data is hex digits in pairs;
// REG_MULTI_SZ strings are separated by `separator` ("\0" when empty). False with the reason in
// `error` when the text does not fit the type.
bool ParseData(std::uint32_t type, const std::wstring& text, const std::wstring& separator,
               regfile::Bytes& data, std::wstring& error);

} // namespace zel::reg

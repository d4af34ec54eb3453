// CSV records as people write them (RFC 4180): fields separated by ',' or
// ';', a field in double quotes may hold the separator, line breaks and ""
// for one quote. Space around a field outside its quotes is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inputs/text_input.h"

namespace tool {

// The separator of a header line: ',' or ';', whichever appears more often
// outside quotes (',' when neither does).
char detectSeparator(const std::string& header);

// The fields of the record that starts with `line`; further lines are read
// from `in` while a quoted field is open. Throws Failure("line L: ...").
std::vector<std::string> readCsvRecord(TextInput& in, const std::string& line, char separator);

}  // namespace tool

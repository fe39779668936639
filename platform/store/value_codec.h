#pragma once
// How one store value sits in a row: a kind word plus an SQLite value.
//
//   kind    value column
//   none    NULL
//   bool    INTEGER 0 or 1
//   int     INTEGER
//   real    REAL (SQLite keeps NaN as NULL, so NULL reads back as NaN)
//   text    TEXT, any bytes
//   list    TEXT in the list encoding below
//
// List encoding: a value is one of
//   n                 no value
//   b0 | b1           false | true
//   i<digits>;        integer, decimal, optional '-'
//   r<number>;        real, shortest text that reads back to the same double (nan, inf too)
//   s<length>:<bytes> text of <length> bytes, taken as they are (no escaping needed)
//   l<count>:<value>… list of <count> values, nested freely
// The column holds the encoding of the whole list: [12,3,40] is "l3:i12;i3;i40;".

#include <optional>
#include <string>
#include <string_view>

#include "runtime/value.h"

namespace mg::store {

std::string encodeList(const ValueList& list);
// Nothing when the text is not exactly one well-formed list.
std::optional<ValueList> decodeList(std::string_view text);

const char* kindOf(const Value& value);

}  // namespace mg::store

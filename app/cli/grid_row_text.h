// A trace grid row as one line of text: each shown column's cell fitted to the
// column's width in characters, the last (the procedure) whole.
#pragma once

#include <string>
#include <vector>

#include "model/column_table.h"

namespace lumetra::cli {

std::string GridRowText(const std::vector<std::string>& cells, const ColumnTable& table);
// The shown columns' headings, laid out as the rows are.
std::string GridHeadingText(const ColumnTable& table);

}  // namespace lumetra::cli

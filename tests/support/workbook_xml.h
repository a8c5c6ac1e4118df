// Every workbook the tests write is opened as Excel opens it: each XML part
// read by a strict parser (Python's xml.etree, through Debian's python3).
// A sheet that is no well-formed XML (a U+FFFF in a cell, a control
// character) is a workbook Excel refuses to open, whatever a lenient reader
// makes of it.
#pragma once

#include <filesystem>
#include <string>

namespace pevro::testing {

// Empty when every XML part of the workbook parses; else what the parser
// said, naming the part.
std::string workbook_xml_faults(const std::filesystem::path& workbook);

}  // namespace pevro::testing

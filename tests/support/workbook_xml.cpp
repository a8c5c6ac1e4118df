#include "workbook_xml.h"

#include "child_process.h"

namespace pevro::testing {

std::string workbook_xml_faults(const std::filesystem::path& workbook) {
  const std::string script = R"(
import sys, zipfile, xml.etree.ElementTree as ElementTree
with zipfile.ZipFile(sys.argv[1]) as book:
    for name in book.namelist():
        if name.endswith('.xml') or name.endswith('.rels'):
            try:
                ElementTree.fromstring(book.read(name))
            except ElementTree.ParseError as e:
                print(name + ': ' + str(e))
)";
  const ChildRun run = run_program("/usr/bin/python3", {"-c", script, workbook.string()});
  if (run.status != 0) return "the workbook does not open: " + run.err;
  return run.out;
}

}  // namespace pevro::testing

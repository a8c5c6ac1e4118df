// Looks up the numbers on its command line in the default data set and
// prints a line for each: the number, then province, city, area code, card
// type, outcome and reason, tab-separated, as `pevro-lookup --tsv` prints
// a table of one column.
//
//   g++ -std=c++20 lookup_numbers.cpp $(pkg-config --cflags --libs pevro)
#include <pevro/pevro.h>

#include <iostream>

int main(int argc, char** argv) {
  std::shared_ptr<const pevro::Database> db;
  try {
    db = pevro::Database::open_default();
  } catch (const pevro::Error& e) {
    std::cerr << "lookup_numbers: " << e.what() << '\n';
    return 2;
  }
  if (!db->info().clean) std::cerr << "lookup_numbers: " << db->info().problem << '\n';
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const pevro::Answer a = db->lookup(argv[i]);
    std::cout << argv[i] << '\t' << a.province << '\t' << a.city << '\t' << a.area_code << '\t' << a.card_type
              << '\t' << pevro::outcome_name(a.outcome) << '\t' << a.reason << '\n';
    if (a.outcome != pevro::Outcome::found && a.outcome != pevro::Outcome::not_found) status = 1;
  }
  return status;
}

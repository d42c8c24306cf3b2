// What any reader of the snapshot pays at least: a process that reads the
// file named by its argument and parses it with simdjson, and nothing else.
#include <simdjson.h>

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  simdjson::padded_string text;
  if (simdjson::padded_string::load(argv[1]).get(text) != simdjson::SUCCESS) return 1;
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  return parser.parse(text).get(root) == simdjson::SUCCESS ? 0 : 1;
}

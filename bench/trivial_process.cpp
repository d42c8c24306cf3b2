// The least a process costs: the yardstick of the whole-process benchmark.
int main() {}

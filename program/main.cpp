#include "program.h"

int main() {
  ReadPoints();
  SortPoints(1, Count);
  HullCount = BuildHull();
  ConvertHull();
  FindCircle();  // writes the circle file and ends the run
}

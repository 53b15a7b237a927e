#include "streamcircle.h"

int main() { return run_streamcircle(); }

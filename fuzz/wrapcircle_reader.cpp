// wrapcircle's reading step on arbitrary bytes: the count and the points,
// with the lowest and the highest point; the run stops after reading.
#include "reader_target.h"
#include "wrapcircle.h"

using namespace wrapcircle;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = [](common::ByteSource& source, std::vector<long double>& values) {
    WrapState st;
    read_points(st, source);
    values.push_back(st.point_count);
    for (const ExtPoint* p : {&st.lowest, &st.highest}) {
      values.push_back(p->x);
      values.push_back(p->y);
    }
    values.push_back(st.lowest_index);
    values.push_back(st.highest_index);
    for (std::size_t i = 1; i < st.points.size(); ++i) {
      values.push_back(st.points[i].x);
      values.push_back(st.points[i].y);
    }
  };
  check_reader(read, std::string_view(reinterpret_cast<const char*>(data), size), {'\r', true});
  return 0;
}

// A farcircle state holding the given points, as read_points would leave it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "farcircle.h"

using namespace farcircle;

inline FarState state_with(const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
  FarState st;
  for (auto [px, py] : points) {
    st.x.push_back(px);
    st.y.push_back(py);
  }
  st.num = static_cast<std::int32_t>(points.size());
  return st;
}

// program: sorts integer points, builds their convex hull with exact turn tests
// and finds the smallest enclosing circle of the hull by the angle method.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64,
              "program computes in the x87 80-bit extended format");

inline constexpr const char* PointFileName = "Circle.Inp";
inline constexpr const char* CircleFileName = "Circle.out";

struct PointRec {
  std::int64_t x;
  std::int64_t y;
};

struct HullPointRec {
  long double x;
  long double y;
};

// y = Slope * x + Intercept, or y = Intercept when Horizontal, or x = XConst when Vertical.
struct LineRec {
  long double Slope;
  long double Intercept;
  long double XConst;
  bool Horizontal;
  bool Vertical;
};

// Tables are indexed from 1; entry 0 is unused. They grow with the points read.
extern std::vector<PointRec> Points;
extern std::int32_t Count;
extern std::vector<std::int32_t> HullStack;
extern std::int32_t Top;
extern std::vector<std::uint8_t> Used;
extern std::int32_t HullCount;
extern std::vector<HullPointRec> HullPoints;

// reader.cpp: the point file's integer tokens and CR-terminated lines, read in blocks.
void OpenPointFile();
bool ReadInteger(std::int32_t& value);  // false at the end of the file
void SkipLine();
void ClosePointFile();
[[noreturn]] void Fail(const char* file, const std::string& what);
[[noreturn]] void FailAtLine(const std::string& what);
[[noreturn]] void FailAtEnd(const std::string& expected);

// points.cpp
void ReadPoints();
int ComparePoints(const PointRec& a, const PointRec& b);
void SortPoints(std::int32_t l, std::int32_t r);

// hull.cpp
__int128 Cross(std::int32_t a, std::int32_t b, std::int32_t c);
void PushPoint(std::int32_t p);
__int128 LastTurn();
std::int32_t BuildHull();
void ConvertHull();

// lines.cpp
void MakeLine(LineRec& L, long double x1, long double y1, long double x2, long double y2);
void Bisector(const LineRec& L, LineRec& P, long double x1, long double y1, long double x2, long double y2);
void Intersect(const LineRec& P1, const LineRec& P2, long double& X, long double& Y);

// circle.cpp
long double Dist2(std::int32_t i, std::int32_t j);
long double CosAngle(long double p1, long double p2, long double p3);
[[noreturn]] void FindCircle();
[[noreturn]] void WriteCircle(long double x, long double y, long double r);

// number_text.cpp: three decimals rounded from the exact value, halves away from zero.
std::string FormatReal(long double value);

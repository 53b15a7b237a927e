// Lines as slope and intercept with flags for the axis-parallel cases. Each
// operation is one rounded step in the order written; the results depend on it.
#include "program.h"

namespace program {

void MakeLine(LineRec& L, long double x1, long double y1, long double x2, long double y2) {
  const long double dx = x2 - x1;
  const long double dy = y2 - y1;
  if (dx == 0) {
    L.Horizontal = false;
    L.Vertical = true;
    L.XConst = x1;
  } else if (dy == 0) {
    L.Horizontal = true;
    L.Vertical = false;
    L.Intercept = y1;
  } else {
    L.Horizontal = false;
    L.Vertical = false;
    L.Slope = dy / dx;
    L.Intercept = y1 - (x1 * L.Slope);
  }
}

void Bisector(const LineRec& L, LineRec& P, long double x1, long double y1, long double x2, long double y2) {
  const long double mx = (x1 + x2) * 0.5L;
  const long double my = (y1 + y2) * 0.5L;
  if (L.Vertical) {
    P.Horizontal = true;
    P.Vertical = false;
    P.Intercept = my;
  } else if (L.Horizontal) {
    P.Horizontal = false;
    P.Vertical = true;
    P.XConst = mx;
  } else {
    P.Horizontal = false;
    P.Vertical = false;
    P.Slope = -1.0L / L.Slope;
    P.Intercept = my - (P.Slope * mx);
  }
}

// The lines must not be parallel.
void Intersect(const LineRec& P1, const LineRec& P2, long double& X, long double& Y) {
  const LineRec* H = nullptr;
  const LineRec* V = nullptr;
  const LineRec* O = nullptr;
  if (P1.Horizontal) {
    H = &P1;
    O = &P2;
  } else if (P2.Horizontal) {
    H = &P2;
    O = &P1;
  }
  if (P1.Vertical) {
    V = &P1;
    O = &P2;
  } else if (P2.Vertical) {
    V = &P2;
    O = &P1;
  }
  if (H && V) {
    X = V->XConst;
    Y = H->Intercept;
  } else if (V) {
    X = V->XConst;
    Y = (X * O->Slope) + O->Intercept;
  } else if (H) {
    Y = H->Intercept;
    X = (Y - O->Intercept) / O->Slope;
  } else {
    const long double k1 = P1.Slope, b1 = P1.Intercept;
    const long double k2 = P2.Slope, b2 = P2.Intercept;
    const long double numerator = b2 - ((k2 * b1) / k1);
    const long double denominator = 1.0L - (k2 / k1);
    Y = numerator / denominator;
    X = (Y - b1) / k1;  // from the Y just stored
  }
}

}  // namespace program

/*
 * Does the view's matrix arithmetic without OpenGL: building, multiplying and inverting 4x4
 * matrices, and taking points to the window and back. ProjectPoint applies model-view and then
 * projection; UnprojectPoint inverts the product of the two and runs the same steps backwards.
 * Element (row, column) is stored at m[column * 4 + row] throughout.
 */
#include "render/ViewMath.h"

#include <cmath>

Matrix4 Matrix4::Identity() {
    Matrix4 r{};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

// The right operand acts first on a point, so projection * modelView is model-view followed by
// projection.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// Reduces the matrix beside an identity until the left half is the identity; the right half is
// then the inverse. out is written only on success.
bool Matrix4::Inverse(Matrix4& out) const {
    // Gauss-Jordan elimination with partial pivoting.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m[c * 4 + r];
            a[r][c + 4] = r == c ? 1 : 0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The pivot is the largest entry left in the column, so zero here means the matrix has no
        // inverse.
        if (a[pivot][col] == 0) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        // Copied because the loop overwrites a[col][col]; the later columns would otherwise be
        // divided by 1. The factor f below is copied for the same reason.
        const double p = a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            if (f == 0) continue;
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.m[c * 4 + r] = a[r][c + 4];
    return true;
}

// Opposite bounds must differ, as their differences are divisors. With left 0 and right 200, m[0]
// is 0.01 and m[12] is -1, so x = 0 lands on -1 and x = 200 on 1.
Matrix4 OrthoMatrix(double left, double right, double bottom, double top, double nearZ, double farZ) {
    // OpenGL keeps its matrices in single precision.
    const float l = float(left), r = float(right), b = float(bottom), t = float(top);
    const float n = float(nearZ), f = float(farZ);
    Matrix4 o = Matrix4::Identity();
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    o.m[10] = -2.0f / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

namespace {

void Transform(const Matrix4& mat, const double in[4], double out[4]) {
    for (int r = 0; r < 4; ++r)
        out[r] = mat.m[r] * in[0] + mat.m[4 + r] * in[1] + mat.m[8 + r] * in[2] + mat.m[12 + r] * in[3];
}

}  // namespace

bool ProjectPoint(double x, double y, double z, const Matrix4& modelView, const Matrix4& projection,
                  const int viewport[4], double& wx, double& wy, double& wz) {
    double in[4] = {x, y, z, 1}, eye[4], clip[4];
    Transform(modelView, in, eye);
    Transform(projection, eye, clip);
    if (clip[3] == 0) return false;
    // Divides by w and moves -1..1 to 0..1: 0.5 becomes 0.75, which is 600 in a viewport 800 wide
    // starting at 0.
    for (int i = 0; i < 3; ++i) clip[i] = clip[i] / clip[3] * 0.5 + 0.5;
    wx = clip[0] * viewport[2] + viewport[0];
    wy = clip[1] * viewport[3] + viewport[1];
    wz = clip[2];
    return true;
}

bool UnprojectPoint(double wx, double wy, double wz, const Matrix4& modelView, const Matrix4& projection,
                    const int viewport[4], double& x, double& y, double& z) {
    Matrix4 inverse;
    if (!(projection * modelView).Inverse(inverse)) return false;
    // Undoes the viewport step, so its width and height must not be 0: 600 of 800 gives 0.75 * 2 -
    // 1 = 0.5.
    double in[4] = {(wx - viewport[0]) / viewport[2] * 2 - 1, (wy - viewport[1]) / viewport[3] * 2 - 1,
                    wz * 2 - 1, 1};
    double out[4];
    Transform(inverse, in, out);
    if (out[3] == 0) return false;
    x = out[0] / out[3];
    y = out[1] / out[3];
    z = out[2] / out[3];
    return true;
}

// The matrices of the view, kept on the CPU: the draw loop's model-view
// matrix, the orthographic projection and the viewport, with the projection
// of a drawing point to the window and back. The matrices are built in single
// precision the way OpenGL builds them and applied in double precision, as
// the GLU projection routines do.
#pragma once

struct Matrix4 {
    double m[16];  // column-major, as OpenGL
    static Matrix4 Identity();
    Matrix4 operator*(const Matrix4& o) const;
    bool Inverse(Matrix4& out) const;
};

// glOrtho(left, right, bottom, top, near, far) as a matrix.
Matrix4 OrthoMatrix(double left, double right, double bottom, double top, double nearZ, double farZ);

// gluProject: object point to window coordinates (y up); false when w is 0.
bool ProjectPoint(double x, double y, double z, const Matrix4& modelView, const Matrix4& projection,
                  const int viewport[4], double& wx, double& wy, double& wz);
// gluUnProject: window coordinates (y up) back to an object point.
bool UnprojectPoint(double wx, double wy, double wz, const Matrix4& modelView, const Matrix4& projection,
                    const int viewport[4], double& x, double& y, double& z);

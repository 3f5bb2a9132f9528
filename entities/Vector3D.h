// A small three-component vector in single precision.
#pragma once

class Vector3D {
public:
    Vector3D() = default;
    Vector3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3D(const Vector3D&) = default;
    virtual ~Vector3D() = default;

    Vector3D& operator=(const Vector3D&) = default;

    Vector3D operator+(const Vector3D& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3D operator-(const Vector3D& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3D operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3D operator/(float s) const { return {x / s, y / s, z / s}; }

    float Length() const;
    // Divides by the length when it is above 0; otherwise leaves the vector unchanged.
    void Normalize();

    float x = 0, y = 0, z = 0;
};

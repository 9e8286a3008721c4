#pragma once
// 4 x 4 float matrix. The transforms use rows of four with the translation in m[3], m[7],
// m[11]; the projection and look-at builders write the layout OpenGL ES takes for its
// uniforms (translation in m[12..14]). Results go into the matrix the call is made on.
#include "engine/runtime/TorvelVector.h"

struct CTorvelMatrix4 {
    float m[16];

    void SetIdentity();
    void Assign(const CTorvelMatrix4& o) { *this = o; }
    void SetScale(float sx, float sy, float sz);
    void SetRotationX(float a);
    void SetRotationY(float a);
    void SetRotationZ(float a);
    void SetRotationEuler(float ax, float ay, float az);
    void SetRotationAxis(const CTorvelVector3& axis, float a);
    // Either operand may be this matrix.
    void Multiply3x3(const CTorvelMatrix4& a, const CTorvelMatrix4& b);
    void Multiply(const CTorvelMatrix4& a, const CTorvelMatrix4& b);
    void RotateVector(CTorvelVector3& v) const;
    void TransformPoint(CTorvelVector3& v) const;
    void InverseRotateVector(CTorvelVector3& v) const;
    void InverseTransformPoint(CTorvelVector3& v) const;
    void InvertRigid();
    void SetFrustum(float l, float r, float b, float t, float n, float f);
    void SetPerspective(float fovy, float aspect, float n, float f);
    void SetLookAt(const CTorvelVector3& eye, const CTorvelVector3& target,
                   const CTorvelVector3& up);
    void SetLookAtUp(const CTorvelVector3& eye, const CTorvelVector3& target);
};

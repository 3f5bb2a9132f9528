#include "render/MeasuringCanvas.h"

#include <algorithm>
#include <cmath>

void MeasuringCanvas::Begin(unsigned primitive) {
    if (inner_) inner_->Begin(primitive);
}

void MeasuringCanvas::Vertex(float x, float y) {
    ++work_;
    const double wx = m_.X(x, y), wy = m_.Y(x, y);
    if (std::isfinite(wx) && std::isfinite(wy)) {
        bounds_.minX = std::min(bounds_.minX, wx);
        bounds_.minY = std::min(bounds_.minY, wy);
        bounds_.maxX = std::max(bounds_.maxX, wx);
        bounds_.maxY = std::max(bounds_.maxY, wy);
        any_ = true;
    }
    if (inner_) inner_->Vertex(x, y);
}

void MeasuringCanvas::End() {
    if (inner_) inner_->End();
}

void MeasuringCanvas::Color(float r, float g, float b) {
    if (inner_) inner_->Color(r, g, b);
}

void MeasuringCanvas::LineWidth(float width) {
    if (inner_) inner_->LineWidth(width);
}

void MeasuringCanvas::PointSize(float size) {
    if (inner_) inner_->PointSize(size);
}

void MeasuringCanvas::PushMatrix() {
    stack_.push_back(m_);
    if (inner_) inner_->PushMatrix();
}

void MeasuringCanvas::PopMatrix() {
    if (!stack_.empty()) {
        m_ = stack_.back();
        stack_.pop_back();
    }
    if (inner_) inner_->PopMatrix();
}

void MeasuringCanvas::Translate(float x, float y) {
    m_.Translate(x, y);
    if (inner_) inner_->Translate(x, y);
}

void MeasuringCanvas::Rotate(float degrees) {
    m_.Rotate(degrees);
    if (inner_) inner_->Rotate(degrees);
}

void MeasuringCanvas::Scale(float sx, float sy) {
    m_.Scale(sx, sy);
    if (inner_) inner_->Scale(sx, sy);
}

void MeasuringCanvas::ClearStencil(int value) {
    if (inner_) inner_->ClearStencil(value);
}

void MeasuringCanvas::EnableStencil(bool on) {
    if (inner_) inner_->EnableStencil(on);
}

void MeasuringCanvas::ColorMask(bool on) {
    if (inner_) inner_->ColorMask(on);
}

void MeasuringCanvas::StencilFunc(unsigned func, int ref, unsigned mask) {
    if (inner_) inner_->StencilFunc(func, ref, mask);
}

void MeasuringCanvas::StencilOp(unsigned op) {
    if (inner_) inner_->StencilOp(op);
}

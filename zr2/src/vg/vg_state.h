#pragma once

#include "vg/vg_types.h"

// The render-state stack of the current viewport: scissor, transform,
// alpha, miter limit, image flags and blending. Drawing thread only.

namespace vg {

// Pushing beyond the stack's last level or popping its first is ignored.
void pushState(Context* ctx);
void popState(Context* ctx);
void ctxPopState(Context* ctx);

void resetScissor(Context* ctx);
void setScissor(Context* ctx, float x, float y, float w, float h);
// True when the result is at least one pixel wide and high.
bool intersectScissor(Context* ctx, float x, float y, float w, float h);

void transformIdentity(Context* ctx);
void transformScale(Context* ctx, float sx, float sy);
void transformTranslate(Context* ctx, float dx, float dy);
void transformRotate(Context* ctx, float angle);
void transformSkew(Context* ctx, float kx, float ky);
void transformMult(Context* ctx, const float* m, TransformOrder order);
void ctxTransformMult(Context* ctx, const float* m, TransformOrder order);
void setViewBox(Context* ctx, float x, float y, float w, float h);

void setGlobalAlpha(Context* ctx, float alpha);
void setMiterLimit(Context* ctx, float limit);
void setGlobalImageFlags(Context* ctx, uint32_t flags);
void setGlobalCompositeOperation(Context* ctx, CompositeOperation op);
void setGlobalCompositeBlendFunc(Context* ctx, BlendFactor src, BlendFactor dst);
void setGlobalCompositeBlendFuncSeparate(Context* ctx, BlendFactor srcRGB, BlendFactor dstRGB,
                                         BlendFactor srcAlpha, BlendFactor dstAlpha, uint32_t flags);

float getGlobalAlpha(Context* ctx);
void getTransform(Context* ctx, float* out);
void getScissor(Context* ctx, float* out);
void getGlobalCompositeOperation(Context* ctx, CompositeOperationState* out);

// The transform steps on a bare 2x3 matrix, for callers that keep their
// own transform (background jobs). matrixViewBox refuses a box thinner than
// 1e-5 and then answers false.
void matrixScale(float* m, float sx, float sy);
void matrixTranslate(float* m, float dx, float dy);
void matrixRotate(float* m, float angle);
void matrixSkew(float* m, float kx, float ky);
void matrixMult(float* m, const float* other, TransformOrder order);
bool matrixViewBox(float* m, float x, float y, float w, float h, float canvasWidth, float canvasHeight);
// (sqrt(m0^2 + m2^2) + sqrt(m1^2 + m3^2)) / 2
float averageScale(const float* m);

} // namespace vg

#pragma once
// A drawing target that draws nothing and records every call with the clip in force at
// that moment, so that tests can check what a widget tree drew, where and how.
#include "engine/graphics/TorvelGraphicsContext.h"
#include "engine/runtime/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

struct RecordedCall {
    std::string op;           // "Fill", "Blit", "StretchBlit", "StretchBlitTinted", ...
    CRect rect{0, 0, 0, 0};   // destination (a blit's is its corner and source size)
    CRect source{0, 0, 0, 0}; // source rect, or all zero for the whole source
    bool hasSource = false;
    const ITorvelGraphicsContext* image = nullptr;
    uint32_t argb = 0;
    int flags = 0;
    CRect clip{0, 0, 0, 0};   // the clip when the call was made
    int count = 0;            // vertices of a fan
    float angle = 0.0f;       // of a rotated or matrix blit; a colour scaling's factor
    CRectF rectF{0, 0, 0, 0}; // a normalised call's destination, in fractions of the target
};

class CRecordingContext : public ITorvelGraphicsContext {
public:
    // renderer: the kind GetRenderer answers, so that drawing meant for one kind of target
    // (the OpenGL ES renderer's matrix blits) can be recorded too.
    CRecordingContext(int width = 800, int height = 480, int renderer = TE_RENDERER_SOFTWARE);

    std::vector<RecordedCall> calls;
    // Every SetClipRect, as the clip that resulted.
    std::vector<CRect> clips;

    int GetRenderer() override { return m_renderer; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void SetClipRect(const CRect* rect) override;
    // Counts the calls of one operation.
    int Count(const std::string& op) const;

    int Fill(uint32_t argb, const CRect* rect) override;
    int FillNormalized(uint32_t argb, const CRectF* rect) override;
    int FillGradient(uint32_t, uint32_t, uint32_t, uint32_t, const CRect* rect) override;
    int FillGradientNormalized(uint32_t, uint32_t, uint32_t, uint32_t, const CRectF*) override;
    int FillBlended(uint32_t argb, const CRect* rect) override;
    int FillBlendedNormalized(uint32_t argb, const CRectF* rect) override;
    int ScaleColors(const CRect* rect, float factor) override;
    int ScaleColorsNormalized(const CRectF* rect, float factor) override;
    int Blit(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect,
             int flags) override;
    int BlitNormalized(const CTorvelVector2*, ITorvelGraphicsContext*, const CRectF*, int) override;
    int StretchBlit(const CRect* destRect, ITorvelGraphicsContext* source, const CRect* sourceRect,
                    int flags) override;
    int StretchBlitNormalized(const CRectF*, ITorvelGraphicsContext*, const CRectF*, int) override;
    int BlitRotated(int x, int y, ITorvelGraphicsContext* source, float angle, int size,
                    int flags) override;
    int BlitRotatedNormalized(const CTorvelVector2*, ITorvelGraphicsContext*, float, float,
                              int) override;
    int BlitTinted(int x, int y, ITorvelGraphicsContext* source, const CRect* sourceRect,
                   uint32_t argb, int flags) override;
    int BlitTintedNormalized(const CTorvelVector2*, ITorvelGraphicsContext*, const CRectF*,
                             uint32_t, int) override;
    int StretchBlitTinted(const CRect* destRect, ITorvelGraphicsContext* source,
                          const CRect* sourceRect, uint32_t argb, int flags) override;
    int StretchBlitTintedNormalized(const CRectF*, ITorvelGraphicsContext*, const CRectF*, uint32_t,
                                    int) override;
    int DrawLine(int x1, int y1, int x2, int y2, uint32_t argb1, uint32_t argb2) override;
    int DrawLineNormalized(const CTorvelVector2*, const CTorvelVector2*, uint32_t,
                           uint32_t) override;
    int StretchBlitTransformed(const CRectF*, const CTorvelMatrix4*, ITorvelGraphicsContext*,
                               const CRectF*, int) override;
    int BlitMatrix(const CRect* destRect, ITorvelGraphicsContext* source, const CRect* sourceRect,
                   float angle, uint32_t argb, int flags) override;
    int BlitMatrixNormalized(const CRectF*, ITorvelGraphicsContext*, const CRectF*, float, uint32_t,
                             int) override;
    // Recorded with the fan's bounding box in pixels, the first vertex's colour and the count.
    int DrawColoredFan(const float* vertices, int count) override;
    // Recorded with the outer rectangle, the image and the inner rectangle as the source.
    int DrawNineSlice(const TorvelNineSlice& slice) override;
    int ToPixelX(float x) override { return static_cast<int>(x * static_cast<float>(m_width)); }
    int ToPixelY(float y) override { return static_cast<int>(y * static_cast<float>(m_height)); }
    float ToNormalizedX(int x) override
    {
        return static_cast<float>(x) / static_cast<float>(m_width);
    }
    float ToNormalizedY(int y) override
    {
        return static_cast<float>(y) / static_cast<float>(m_height);
    }

private:
    int Record(const char* op, const CRect* rect, const ITorvelGraphicsContext* image,
               const CRect* source, uint32_t argb, int flags);

    int m_width;
    int m_height;
    int m_renderer;
};

#include "svg.hpp"

#include "common.hpp"

#include <librsvg/rsvg.h>

#include <algorithm>

namespace tg {

Svg::Svg(const std::string& path) : path_(path) {
    GError* error = nullptr;
    handle_ = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!handle_) fail("cannot load " + path + ": " + (error ? error->message : "?"));
    rsvg_handle_set_dpi(handle_, 96);
    gboolean hasW, hasH, hasVb;
    RsvgLength lw, lh;
    RsvgRectangle vb;
    rsvg_handle_get_intrinsic_dimensions(handle_, &hasW, &lw, &hasH, &lh, &hasVb, &vb);
    if (!hasVb) fail(path + " needs a viewBox");
    viewBox_ = {vb.x, vb.y, vb.width, vb.height};
}

Svg::~Svg() { g_object_unref(handle_); }

static RsvgRectangle documentViewport(Box vb) { return {vb.x, vb.y, vb.w, vb.h}; }

void Svg::renderLayer(cairo_t* cr, const std::string& id) {
    // The viewport equal to the viewBox makes one document unit one user unit.
    RsvgRectangle vp = documentViewport(viewBox_);
    GError* error = nullptr;
    std::string ref = "#" + id;
    if (!rsvg_handle_render_layer(handle_, cr, id.empty() ? nullptr : ref.c_str(), &vp, &error))
        fail("cannot draw " + ref + " of " + path_ + ": " + (error ? error->message : "?"));
}

void Svg::renderRegion(cairo_t* cr, Box region, int w, int h, const std::vector<std::string>& ids) {
    cairo_save(cr);
    cairo_scale(cr, w / region.w, h / region.h);
    cairo_translate(cr, -region.x, -region.y);
    if (ids.empty()) renderLayer(cr, "");
    for (const auto& id : ids) renderLayer(cr, id);
    cairo_restore(cr);
}

void Svg::renderFit(cairo_t* cr, const std::string& id, Box box) {
    Box ink = viewBox_;
    if (!id.empty()) {
        RsvgRectangle vp = documentViewport(viewBox_), inkRect, logical;
        GError* error = nullptr;
        std::string ref = "#" + id;
        if (!rsvg_handle_get_geometry_for_layer(handle_, ref.c_str(), &vp, &inkRect, &logical, &error))
            fail("no element " + ref + " in " + path_);
        ink = {inkRect.x, inkRect.y, inkRect.width, inkRect.height};
    }
    double s = std::min(box.w / ink.w, box.h / ink.h);
    cairo_save(cr);
    cairo_translate(cr, box.x + (box.w - ink.w * s) / 2, box.y + (box.h - ink.h * s) / 2);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -ink.x, -ink.y);
    renderLayer(cr, id);
    cairo_restore(cr);
}

}  // namespace tg

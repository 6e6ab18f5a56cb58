// The box pictures: each drawn on its stick's midpoint, turned by as much as
// the stick has turned since the picture was made, so it moves and turns
// with its box.
#pragma once

#include "demo/world.h"

namespace demo {

template <class S>
void DrawPhysicsImages(World<S>& w) {
    platform::Platform& gfx = w.gfx;
    for (const PhysicsImage<typename S::Real>& p : w.ImageList) {
        gfx.setColor(p.r, p.g, p.b);
        gfx.setAlpha(p.alph);
        gfx.setBlend(p.blend);
        gfx.setScale(p.sclx, p.scly);
        // The angle falls as the stick turns clockwise, and a positive
        // rotation turns clockwise on screen: so the picture follows the stick.
        gfx.setRotation(float(double(p.rotationoffset) - StickAngle(*p.c)));
        // Without its picture a box is simulated as usual and shows nothing.
        if (p.image) {
            const auto& v1 = *p.c->v1;
            const auto& v2 = *p.c->v2;
            gfx.drawImage(p.image, float((double(v1.X) + double(v2.X)) / 2.0),
                          float((double(v1.Y) + double(v2.Y)) / 2.0), 0);
        }
    }
    // Leave the state the point step sets, for everything drawn after.
    gfx.setRotation(0);
    gfx.setScale(1, 1);
    gfx.setColor(255, 255, 255);
    gfx.setAlpha(1);
    gfx.setBlend(platform::Alpha);
}

}  // namespace demo

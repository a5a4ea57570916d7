#pragma once
#include <vector>

#include "ol/ol.h"
#include "player/player.h"

// A collectible floating at a fixed point: a pulsing, spinning icon over a glow.
class CBonus {
public:
    CBonus(short type, float x, float y, float size, float life, float opacity, ol::Rgba color);
    virtual void ThinkTransform();
    virtual void ThinkGlow();
    virtual void Think();
    virtual void Draw();
    virtual void Explode(std::vector<ol::Vec2D> targets) = 0;
    virtual ~CBonus();  // particle burst

    short type;      // weapon kind 0..4 for a weapon pick-up, else 0; icon index
    float x, y;      // centre, world pixels
    float minSize;   // smallest icon edge
    float size;      // current icon edge
    float maxSize;   // largest icon edge; collection reach and glow size
    float spin;      // icon rotation, radians
    float opacity;   // icon opacity
    float glow;      // glow brightness 0.5..0.8
    float age;       // grows 0.01 per frame at 85 fps
    float life;      // removed once age reaches it; 10 is 1,000 frames at 85 fps
    int glowDir;     // +1 or -1
    int sizeDir;     // +1 or -1
    ol::Rgba color;  // glow tint and burst colour

protected:
    // The icon list this kind draws from.
    virtual const std::vector<ol::Bitmap*>& Icons() const = 0;
};

class CWeaponBonus : public CBonus {
public:
    using CBonus::CBonus;
    void Explode(std::vector<ol::Vec2D> targets) override;

protected:
    const std::vector<ol::Bitmap*>& Icons() const override;
};

class CPowerup : public CBonus {
public:
    using CBonus::CBonus;
    void Explode(std::vector<ol::Vec2D> targets) override;

protected:
    const std::vector<ol::Bitmap*>& Icons() const override;
};

class CBomb : public CBonus {
public:
    using CBonus::CBonus;
    void Explode(std::vector<ol::Vec2D> targets) override;

protected:
    const std::vector<ol::Bitmap*>& Icons() const override;
};

// Bombs glow in the ship's orange.
inline const ol::Rgba kBombColor = kShipOrange.WithAlpha(0.8f);

// timer grows 0.01 a frame at 85 fps; a pick-up comes each time it passes 5.0.
void SpawnBonuses(float& timer);
void ThinkBonuses();
void BombExplode(CBonus* bomb);
void DrawBonus();
void KillBonus(int index);
void KillBonuses();

#pragma once

class CLaser;
class CParticleBeam;

void ThinkShots();

// The hit tests the shot pass applies during its walk.
void LaserStopTest(CLaser* laser);
void BeamHitTest(CParticleBeam* beam, int shotIndex);
void ShipTest(int eshotIndex);

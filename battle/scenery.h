#pragma once

namespace game::battle {

class Level;

// The trees swing between cx-40 and cx+40 and the moon 60 units right and
// back; each run lasts 10300 + 10000 ms and starts the next.
void treesMoonDrift(Level& level);
// The clouds sweep by the profile's two legs, then start again.
void cloudDrift(Level& level);
// The intro picture fades out from 100 ms and the backdrop fades in from 1900 ms.
void introCrossfade(Level& level);

}  // namespace game::battle

#pragma once

// The ship, the ten opening enemies around it and the bomb beside it.
void CreateOpening();

#ifndef RNG_H
#define RNG_H

// The game's random roll. Every RNG draws from the one process-wide rand()
// sequence, and every construction reseeds it with the time in seconds.
class RNG {
 public:
  RNG();       // srand(time(nullptr))
  int roll();  // the next rand(): 0 to RAND_MAX; callers take the remainder they need
};

#endif

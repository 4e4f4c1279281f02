#ifndef MANAGER_H
#define MANAGER_H

#include <string>

class Event;

// Base of the five singleton managers. Each concrete manager holds its one
// instance as a function-local static of getInstance(); its constructor ends
// by calling its own startUp(), so the first getInstance() is the start-up.
class Manager {
 public:
  Manager();
  virtual ~Manager();
  Manager(const Manager &) = delete;
  Manager &operator=(const Manager &) = delete;

  // lifecycle
  virtual int startUp();    // sets started; returns 1
  virtual void shutDown();  // clears started
  bool isStarted() const;

  // identity
  void setType(std::string newType);
  std::string getType() const;

  // Delivers the event to every object in a snapshot of the world's list:
  // an object created during the broadcast does not get this event, one
  // marked for deletion still does. Returns the number of objects visited.
  int onEvent(Event *event) const;

 private:
  std::string type;  // "manager" unless a subclass names itself
  bool started;      // true while started
};

#endif

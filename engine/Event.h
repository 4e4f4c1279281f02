#ifndef EVENT_H
#define EVENT_H

#include <string>

// The type of an event no subclass or setType has named.
constexpr const char *UNDEFINED_EVENT = "__undefined__";

// Base of every event. Handlers tell events apart by the type string, compared
// exactly, and only then treat the event as the subclass that carries it.
// Events are local objects of their sender: read one only during the call.
class Event {
 public:
  Event();  // type UNDEFINED_EVENT
  virtual ~Event();

  void setType(std::string newType);
  std::string getType() const;

 private:
  std::string type;  // the event's type string
};

#endif

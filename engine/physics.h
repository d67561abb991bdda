#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "display.h"

class b2World;
class b2Body;
class b2Shape;
class b2Contact;

namespace eng {

enum class BodyType { Static, Kinematic, Dynamic };

// One fixture: a box of the object's size, or a polygon of corners relative
// to the body's centre (content units, y downward).
struct FixtureDef {
  std::vector<Point> corners;  // empty: a box of the object's size
  double density = 1;
  double friction = 0.3;
  double bounce = 0;
  bool sensor = false;
};

struct BodyDef {
  BodyType type = BodyType::Static;
  std::vector<FixtureDef> fixtures{FixtureDef{}};
  bool fixedRotation = false;
  // Bodies of one crowd (any number but 0) push each other with their solid
  // fixtures, but a sensor of one never touches another member, and no
  // contact between two members is reported: a crowd's handlers only care
  // about what is not of the crowd.
  int crowd = 0;
};

enum class ContactPhase { Began, Ended };

// A contact of one fixture pair, as the reporting body sees it.
struct CollisionEvent {
  ContactPhase phase = ContactPhase::Began;
  DisplayObject* self = nullptr;
  DisplayObject* other = nullptr;
  int selfFixture = 0;  // index in the body's fixture list
  int otherFixture = 0;
};

// The physics world, Box2D underneath.
//
// Scale: 30 content units to the metre; gravity 19.6 m/s^2 downward, so a
// monster that steps off a ledge 100 units above the floor lands in about
// 0.6 s. Bodies follow their display objects: an object moved by code or by a
// tween moves its body before the next step (waking what it touches), and
// each step moves the display object of every dynamic body. Contacts are
// collected during the step and handed to the bodies' collision handlers one
// at a time after it, so a handler may move, make or remove bodies freely.
// Sleeping is off: no body ever swallows a contact by sleeping through it.
// Continuous collision is off: nothing falls fast enough to pass through a
// ledge between two frames, and it cost a third of a crowded round's time.
class Physics {
public:
  static constexpr double kUnitsPerMetre = 30.0;
  static constexpr double kGravity = 19.6;  // m/s^2

  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  void start() { running_ = true; }
  void stop() { running_ = false; }
  bool running() const { return running_; }

  void addBody(const Obj& obj, const BodyDef& def);
  void removeBody(DisplayObject& obj);
  bool hasBody(const DisplayObject& obj) const;
  // Bodies set aside never touch one another, but touch everything else as
  // before: for what the game piles up off stage until it removes it. One
  // that is away from every body not set aside leaves the collision search
  // altogether and falls on its own, as gravity alone would move it in the
  // world, until it comes near one again.
  void setAside(DisplayObject& obj);
  bool isAside(const DisplayObject& obj) const;
  // Whether the body takes part in the world's collision search now: not
  // while it is set aside away from the rest.
  bool searched(const DisplayObject& obj) const;
  Point velocity(const DisplayObject& obj) const;
  void setVelocity(DisplayObject& obj, Point v);
  std::size_t bodyCount() const;
  // From now on, the sensors of a crowd member that lie within its first
  // fixture (a solid box of the object's size) get no place of their own in
  // the world's collision search: their contacts are found from the box's,
  // by testing the sensor's shape wherever the box touches something, and
  // reported as their own, in the same steps and as often (such a sensor
  // only never meets another body's sensor fixtures). The body keeps the
  // mass it has with them as fixtures. At most four sensors a body are
  // folded. A crowd of many members so has half the entries in the search,
  // and a round of the game takes about 0.7 of the CPU; but Box2D then meets
  // the crowd's contacts in another order, and piles settle otherwise. Off
  // unless asked for: the game's rounds are measured with the sensors as
  // fixtures.
  void foldCrowdSensors(bool on) { foldCrowdSensors_ = on; }

  // One step of `dtMs`, then the contact reports; does nothing while stopped.
  void step(double dtMs);

private:
  // A sensor folded into its body's first fixture (foldCrowdSensors).
  struct Feeler {
    int fixture;                     // its index in the body's fixture list
    std::shared_ptr<b2Shape> shape;  // in the body's frame, metres
  };
  struct Slot {
    std::weak_ptr<DisplayObject> obj;
    b2Body* body = nullptr;
    double x = 0, y = 0, rotation = 0;  // where the body was last put
    int crowd = 0;
    bool aside = false;
    std::vector<Feeler> feelers;
  };
  struct Contact {
    ContactPhase phase;
    std::weak_ptr<DisplayObject> a, b;
    int fixtureA, fixtureB;
  };
  class Listener;
  class Filter;
  bool sameCrowd(b2Body* a, b2Body* b) const;
  bool bothAside(b2Body* a, b2Body* b) const;
  void syncBodiesFromObjects();
  void parkAwayFromPlay();
  void fallParked(double dtSeconds);
  void syncObjectsFromBodies();
  void dispatch();
  void destroySlot(std::size_t i);

  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> freeSlots_;
  std::vector<Contact> contacts_;
  // Which feeler pairs of a touching contact touch now, one bit a pair.
  std::unordered_map<const b2Contact*, std::uint32_t> feelings_;
  bool running_ = false;
  bool foldCrowdSensors_ = false;
  bool anyFeelers_ = false;  // once a body has had one
};

}  // namespace eng

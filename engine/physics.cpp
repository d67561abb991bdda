#include "physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
constexpr double kDegPerRad = 180.0 / std::numbers::pi;
b2Vec2 toWorld(double x, double y) {
  return b2Vec2(float(x / Physics::kUnitsPerMetre), float(y / Physics::kUnitsPerMetre));
}
b2BodyType toB2(BodyType t) {
  switch (t) {
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Dynamic:
      return b2_dynamicBody;
  }
  return b2_staticBody;
}
}  // namespace

// Box2D forbids changing the world inside its callbacks: contacts are only
// recorded here and handed to the game after the step.
class Physics::Listener : public b2ContactListener {
public:
  explicit Listener(Physics& p) : p_(p) {}
  void BeginContact(b2Contact* c) override { record(ContactPhase::Began, c); }
  void EndContact(b2Contact* c) override {
    record(ContactPhase::Ended, c);
    feel(c, false);
  }
  // Every step, for each contact whose fixtures touch: where a box with
  // feelers touches, which of its feelers touch too.
  void PreSolve(b2Contact* c, const b2Manifold*) override { feel(c, true); }

private:
  void record(ContactPhase phase, b2Contact* c) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    if (p_.sameCrowd(fa->GetBody(), fb->GetBody())) return;
    push(phase, c, int(fa->GetUserData().pointer), int(fb->GetUserData().pointer));
  }
  void push(ContactPhase phase, b2Contact* c, int fixtureA, int fixtureB) {
    auto sa = c->GetFixtureA()->GetBody()->GetUserData().pointer;
    auto sb = c->GetFixtureB()->GetBody()->GetUserData().pointer;
    p_.contacts_.push_back({phase, p_.slots_[sa].obj, p_.slots_[sb].obj, fixtureA, fixtureB});
  }

  // The pairs a contact's feelers can make, one bit each: a feeler of A
  // with B's fixture (bits 0 to 3), A's fixture with a feeler of B (8 to
  // 11), a feeler of each (16 on). Feelers lie within their body's first
  // fixture, so only that fixture's contacts can have them touch.
  static constexpr int kFeelersOfB = 8, kFeelerPairs = 16, kMaxFeelers = 4;
  void feel(b2Contact* c, bool touching) {
    if (!p_.anyFeelers_) return;
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    const Slot& a = p_.slots_[fa->GetBody()->GetUserData().pointer];
    const Slot& b = p_.slots_[fb->GetBody()->GetUserData().pointer];
    if (a.feelers.empty() && b.feelers.empty()) return;
    if (p_.sameCrowd(fa->GetBody(), fb->GetBody())) return;
    const int ia = int(fa->GetUserData().pointer), ib = int(fb->GetUserData().pointer);
    const bool aFeels = ia == 0 && !a.feelers.empty(), bFeels = ib == 0 && !b.feelers.empty();
    std::uint32_t now = 0;
    if (touching && !fa->IsSensor() && !fb->IsSensor()) {
      const b2Transform& xa = fa->GetBody()->GetTransform();
      const b2Transform& xb = fb->GetBody()->GetTransform();
      if (aFeels) {
        for (std::size_t i = 0; i < a.feelers.size(); ++i) {
          if (b2TestOverlap(a.feelers[i].shape.get(), 0, fb->GetShape(), c->GetChildIndexB(), xa, xb)) now |= 1u << i;
        }
      }
      if (bFeels) {
        for (std::size_t j = 0; j < b.feelers.size(); ++j) {
          if (b2TestOverlap(fa->GetShape(), c->GetChildIndexA(), b.feelers[j].shape.get(), 0, xa, xb)) {
            now |= 1u << (kFeelersOfB + j);
          }
        }
      }
      if (aFeels && bFeels) {
        for (std::size_t i = 0; i < a.feelers.size(); ++i) {
          for (std::size_t j = 0; j < b.feelers.size(); ++j) {
            if (b2TestOverlap(a.feelers[i].shape.get(), 0, b.feelers[j].shape.get(), 0, xa, xb)) {
              now |= 1u << (kFeelerPairs + i * kMaxFeelers + j);
            }
          }
        }
      }
    }
    auto it = p_.feelings_.find(c);
    const std::uint32_t before = it == p_.feelings_.end() ? 0 : it->second;
    if (now == before) return;
    if (now == 0) {
      p_.feelings_.erase(it);
    } else if (it == p_.feelings_.end()) {
      p_.feelings_.emplace(c, now);
    } else {
      it->second = now;
    }
    for (int bit = 0; bit < 32; ++bit) {
      const std::uint32_t m = 1u << bit;
      if (((now ^ before) & m) == 0) continue;
      const ContactPhase phase = (now & m) ? ContactPhase::Began : ContactPhase::Ended;
      if (bit < kFeelersOfB) {
        push(phase, c, a.feelers[std::size_t(bit)].fixture, ib);
      } else if (bit < kFeelerPairs) {
        push(phase, c, ia, b.feelers[std::size_t(bit - kFeelersOfB)].fixture);
      } else {
        const int pair = bit - kFeelerPairs;
        push(phase, c, a.feelers[std::size_t(pair / kMaxFeelers)].fixture,
             b.feelers[std::size_t(pair % kMaxFeelers)].fixture);
      }
    }
  }
  Physics& p_;
};

// Decides which fixture pairs get a contact at all: within a crowd, none
// with a sensor in it; between two bodies set aside, none.
class Physics::Filter : public b2ContactFilter {
public:
  explicit Filter(Physics& p) : p_(p) {}
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    if (!b2ContactFilter::ShouldCollide(fa, fb)) return false;
    b2Body* a = fa->GetBody();
    b2Body* b = fb->GetBody();
    if (p_.bothAside(a, b)) return false;
    return !(p_.sameCrowd(a, b) && (fa->IsSensor() || fb->IsSensor()));
  }

private:
  Physics& p_;
};

Physics::Physics()
    : world_(std::make_unique<b2World>(b2Vec2(0.0f, float(kGravity)))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)) {
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  world_->SetAllowSleeping(false);
  world_->SetContinuousPhysics(false);
}

Physics::~Physics() {
  world_->SetContactListener(nullptr);
  world_->SetContactFilter(nullptr);
  for (Slot& s : slots_) {
    if (auto o = s.obj.lock()) o->bodySlot = -1;
  }
}

void Physics::addBody(const Obj& obj, const BodyDef& def) {
  if (!obj || obj->removed()) return;
  removeBody(*obj);
  b2BodyDef bd;
  bd.type = toB2(def.type);
  bd.position = toWorld(obj->x, obj->y);
  bd.angle = float(obj->rotation / kDegPerRad);
  bd.fixedRotation = def.fixedRotation;
  bd.bullet = def.type == BodyType::Kinematic;
  std::size_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = slots_.size();
    slots_.emplace_back();
  }
  bd.userData.pointer = slot;
  // The slot knows its crowd before the fixtures meet the filter.
  slots_[slot] = Slot{obj, nullptr, obj->x, obj->y, obj->rotation, def.crowd};
  b2Body* body = world_->CreateBody(&bd);
  const auto box = [&] {
    auto shape = std::make_shared<b2PolygonShape>();
    const double hw = std::max(obj->width * std::abs(obj->xScale) / 2, 0.5);
    const double hh = std::max(obj->height * std::abs(obj->yScale) / 2, 0.5);
    shape->SetAsBox(float(hw / kUnitsPerMetre), float(hh / kUnitsPerMetre));
    return shape;
  };
  const auto shapeOf = [&](const FixtureDef& f) {
    if (f.corners.empty()) return box();
    auto shape = std::make_shared<b2PolygonShape>();
    std::vector<b2Vec2> pts;
    for (const Point& p : f.corners) pts.push_back(toWorld(p.x, p.y));
    shape->Set(pts.data(), int(pts.size()));
    return shape;
  };
  // A crowd member's sensors within its solid box become feelers, if asked.
  const auto foldable = [&](std::size_t i) {
    const FixtureDef& f = def.fixtures[i];
    if (!foldCrowdSensors_ || def.crowd == 0 || i == 0 || !f.sensor || def.type != BodyType::Dynamic) return false;
    if (!def.fixtures[0].corners.empty() || def.fixtures[0].sensor) return false;
    const double hw = std::max(obj->width * std::abs(obj->xScale) / 2, 0.5);
    const double hh = std::max(obj->height * std::abs(obj->yScale) / 2, 0.5);
    if (f.corners.empty()) return true;
    return std::all_of(f.corners.begin(), f.corners.end(),
                       [&](const Point& p) { return std::abs(p.x) <= hw && std::abs(p.y) <= hh; });
  };
  std::vector<Feeler> feelers;
  std::vector<b2Fixture*> folded;
  for (std::size_t i = 0; i < def.fixtures.size(); ++i) {
    const FixtureDef& f = def.fixtures[i];
    const std::shared_ptr<b2PolygonShape> shape = shapeOf(f);
    b2FixtureDef fd;
    fd.shape = shape.get();
    fd.density = float(f.density);
    fd.friction = float(f.friction);
    fd.restitution = float(f.bounce);
    fd.isSensor = f.sensor;
    fd.userData.pointer = i;
    b2Fixture* fixture = body->CreateFixture(&fd);
    if (foldable(i) && feelers.size() < 4) {
      feelers.push_back({int(i), shape});
      anyFeelers_ = true;
      folded.push_back(fixture);
    }
  }
  // The mass is the one Box2D made with every fixture; then the feelers
  // leave the search.
  if (!folded.empty()) {
    b2MassData mass;
    body->GetMassData(&mass);
    for (b2Fixture* f : folded) body->DestroyFixture(f);
    body->SetMassData(&mass);
  }
  slots_[slot].feelers = std::move(feelers);
  slots_[slot].body = body;
  obj->bodySlot = int(slot);
}

void Physics::destroySlot(std::size_t i) {
  Slot& s = slots_[i];
  if (!s.body) return;
  world_->DestroyBody(s.body);
  if (auto o = s.obj.lock()) o->bodySlot = -1;
  s = Slot{};
  freeSlots_.push_back(i);
}

void Physics::removeBody(DisplayObject& obj) {
  if (obj.bodySlot < 0 || std::size_t(obj.bodySlot) >= slots_.size()) return;
  destroySlot(std::size_t(obj.bodySlot));
}

bool Physics::hasBody(const DisplayObject& obj) const {
  return obj.bodySlot >= 0 && std::size_t(obj.bodySlot) < slots_.size() && slots_[obj.bodySlot].body;
}

void Physics::setAside(DisplayObject& obj) {
  if (!hasBody(obj) || slots_[obj.bodySlot].aside) return;
  slots_[obj.bodySlot].aside = true;
  // The contacts it has with bodies already aside end at the next step.
  for (b2Fixture* f = slots_[obj.bodySlot].body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

bool Physics::isAside(const DisplayObject& obj) const { return hasBody(obj) && slots_[obj.bodySlot].aside; }

bool Physics::searched(const DisplayObject& obj) const {
  return hasBody(obj) && slots_[obj.bodySlot].body->IsEnabled();
}

Point Physics::velocity(const DisplayObject& obj) const {
  if (!hasBody(obj)) return {};
  b2Vec2 v = slots_[obj.bodySlot].body->GetLinearVelocity();
  return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre};
}

void Physics::setVelocity(DisplayObject& obj, Point v) {
  if (!hasBody(obj)) return;
  slots_[obj.bodySlot].body->SetLinearVelocity(toWorld(v.x, v.y));
}

std::size_t Physics::bodyCount() const { return slots_.size() - freeSlots_.size(); }

bool Physics::sameCrowd(b2Body* a, b2Body* b) const {
  const int crowd = slots_[a->GetUserData().pointer].crowd;
  return crowd != 0 && crowd == slots_[b->GetUserData().pointer].crowd;
}

bool Physics::bothAside(b2Body* a, b2Body* b) const {
  return slots_[a->GetUserData().pointer].aside && slots_[b->GetUserData().pointer].aside;
}

void Physics::syncBodiesFromObjects() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    Slot& s = slots_[i];
    if (!s.body) continue;
    auto o = s.obj.lock();
    if (!o || o->removed()) {
      destroySlot(i);
      continue;
    }
    if (o->x == s.x && o->y == s.y && o->rotation == s.rotation) continue;
    s.body->SetTransform(toWorld(o->x, o->y), float(o->rotation / kDegPerRad));
    s.x = o->x;
    s.y = o->y;
    s.rotation = o->rotation;
  }
}

void Physics::syncObjectsFromBodies() {
  for (Slot& s : slots_) {
    if (!s.body || s.body->GetType() != b2_dynamicBody) continue;
    auto o = s.obj.lock();
    if (!o) continue;
    const b2Vec2 p = s.body->GetPosition();
    o->x = s.x = p.x * kUnitsPerMetre;
    o->y = s.y = p.y * kUnitsPerMetre;
    if (!s.body->IsFixedRotation()) o->rotation = s.rotation = s.body->GetAngle() * kDegPerRad;
  }
}

void Physics::step(double dtMs) {
  if (!running_) return;
  syncBodiesFromObjects();
  parkAwayFromPlay();
  world_->Step(float(dtMs / 1000.0), 8, 3);
  fallParked(dtMs / 1000.0);
  syncObjectsFromBodies();
  dispatch();
}

namespace {
// How far a body set aside must be from everything else to leave the
// search: more than two bodies can close in one step (Box2D moves a body
// 2 m a step at the most), so it is back before it could touch anything.
constexpr float kParkMargin = 4.0f;  // metres

// A body's box: the collision search's own (a little larger) while it takes
// part in it, else made from its shapes.
b2AABB boundsOf(b2Body* body) {
  b2AABB box;
  box.lowerBound.Set(b2_maxFloat, b2_maxFloat);
  box.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
  const bool searched = body->IsEnabled();
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    for (int child = 0; child < f->GetShape()->GetChildCount(); ++child) {
      b2AABB part;
      if (searched) {
        part = f->GetAABB(child);
      } else {
        f->GetShape()->ComputeAABB(&part, body->GetTransform(), child);
      }
      box.Combine(part);
    }
  }
  return box;
}
}  // namespace

// Bodies set aside and away from everything else leave the world's
// collision search (disabled); they come back before anything can reach them.
void Physics::parkAwayFromPlay() {
  if (std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.body && s.aside; })) return;
  b2AABB play;
  play.lowerBound.Set(b2_maxFloat, b2_maxFloat);
  play.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
  for (const Slot& s : slots_) {
    if (s.body && !s.aside) play.Combine(boundsOf(s.body));
  }
  play.lowerBound -= b2Vec2(kParkMargin, kParkMargin);
  play.upperBound += b2Vec2(kParkMargin, kParkMargin);
  for (Slot& s : slots_) {
    if (!s.body || !s.aside) continue;
    const bool near = b2TestOverlap(play, boundsOf(s.body));
    if (near != s.body->IsEnabled()) s.body->SetEnabled(near);
  }
}

// What the world's step does to a body that touches nothing: gravity, then
// the move, no more than Box2D's largest move in a step.
void Physics::fallParked(double dtSeconds) {
  const float h = float(dtSeconds);
  const b2Vec2 gravity = world_->GetGravity();
  for (Slot& s : slots_) {
    if (!s.body || s.body->IsEnabled() || s.body->GetType() != b2_dynamicBody) continue;
    b2Vec2 v = s.body->GetLinearVelocity();
    v += h * s.body->GetGravityScale() * gravity;
    const b2Vec2 move = h * v;
    if (b2Dot(move, move) > b2_maxTranslationSquared) v *= b2_maxTranslation / move.Length();
    s.body->SetLinearVelocity(v);
    s.body->SetTransform(s.body->GetPosition() + h * v, s.body->GetAngle());
  }
}

void Physics::dispatch() {
  // Handlers may add bodies, whose contacts wait for the next step.
  std::vector<Contact> batch;
  batch.swap(contacts_);
  for (const Contact& c : batch) {
    auto a = c.a.lock();
    auto b = c.b.lock();
    if (!a || !b) continue;
    if (!a->removed() && a->onCollision) {
      auto fn = a->onCollision;
      fn(CollisionEvent{c.phase, a.get(), b.get(), c.fixtureA, c.fixtureB});
    }
    if (!b->removed() && b->onCollision) {
      auto fn = b->onCollision;
      fn(CollisionEvent{c.phase, b.get(), a.get(), c.fixtureB, c.fixtureA});
    }
  }
}

}  // namespace eng

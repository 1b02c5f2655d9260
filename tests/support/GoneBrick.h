#pragma once
// A brick that stops answering and answers again, at either place the
// program reaches one: the virtual brick (switched off and on with its key),
// or the software brick behind a pseudo-terminal tower on port 1 (out of
// range and back). A tower's brick can also go by the tower pulled out (for
// good) or answer garbage (until back()). The control's clock is the test's,
// and moves only as the tower driver waits.
//
//   GoneBrick b{App()};
//   App().Ports = &b.ports;
//   b.select(GoneBrick::Place::TowerBrick);
//   b.gone();  ... b.back();
//   for (const GoneBrick::Case& c : GoneBrick::kCases) ... b.select(c.place); b.gone(c.way);
#include "support/TowerTime.h"

#include "link/PortSelector.h"
#include "link/vbrick/PtyResponder.h"

#include <gtest/gtest.h>

class GoneBrick {
public:
    enum class Place { VirtualBrick, TowerBrick };
    static constexpr Place kPlaces[] = {Place::VirtualBrick, Place::TowerBrick};
    static const char* name(Place p) { return p == Place::VirtualBrick ? "virtual brick" : "tower's brick"; }

    // How the brick stops answering: silent (switched off, out of range),
    // unplugged (the tower pulled out) or answering garbage.
    enum class Way { Silent, Unplugged, Garbage };
    struct Case {
        Place place;
        Way way;
        const char* name;
    };
    // Every way at every place it can happen.
    static constexpr Case kCases[] = {
        {Place::VirtualBrick, Way::Silent, "virtual brick switched off"},
        {Place::TowerBrick, Way::Silent, "tower's brick out of range"},
        {Place::TowerBrick, Way::Unplugged, "tower pulled out"},
        {Place::TowerBrick, Way::Garbage, "tower's brick answering garbage"},
    };

    explicit GoneBrick(AppState& app) : ports(app, [this] { return ms; })
    {
        EXPECT_TRUE(responder.isOpen());
        ports.setDevicePath(TowerPort, responder.devicePath());
        ports.setTowerTiming(time.timing());
        time.follow(responder);
        responder.setClock(time.clock());
    }

    // The control talks to the brick at the place, which answers.
    void select(Place p)
    {
        mPlace = p;
        ports.setComPortNo(p == Place::VirtualBrick ? PortSelector::VirtualBrickPort : TowerPort);
        back();
        EXPECT_TRUE(ports.TowerCheck1());
    }
    void gone(Way way = Way::Silent)
    {
        if (mPlace == Place::VirtualBrick) {
            EXPECT_EQ(way, Way::Silent) << "the virtual brick can only be switched off";
            ports.virtualBrick().setOn(false);
        } else if (way == Way::Unplugged) {
            responder.unplug();
        } else if (way == Way::Garbage) {
            responder.setGarbling(true);
        } else {
            responder.setSilent(true);
        }
    }
    // Back in range, switched on, answering clearly.
    void back()
    {
        if (mPlace == Place::VirtualBrick) {
            if (!ports.virtualDevice().isOn())
                ports.virtualDevice().pressOnOff();
        } else {
            responder.setSilent(false);
            responder.setGarbling(false);
            responder.withBrick([](vbrick::SoftRcx& b) { b.setOn(true); });
        }
    }
    // What f gives of the software brick at the place.
    template <class F>
    auto brick(F f)
    {
        if (mPlace == Place::VirtualBrick)
            return f(ports.virtualBrick());
        return responder.withBrick(f);
    }

    static constexpr Long TowerPort = 1;
    vbrick::PtyResponder responder;
    TowerTime time;
    qint64 ms = 0;
    PortSelector ports;

private:
    Place mPlace = Place::VirtualBrick;
};

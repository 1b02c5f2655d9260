#pragma once
// A brick that stops answering and answers again, at either place the
// program reaches one: the virtual brick (switched off and on with its key),
// or the software brick behind a pseudo-terminal tower on port 1 (out of
// range and back). The control's clock is the test's.
//
//   GoneBrick b{App()};
//   App().Ports = &b.ports;
//   b.select(GoneBrick::Place::TowerBrick);
//   b.gone();  ... b.back();
#include "support/TowerTime.h"

#include "link/PortSelector.h"
#include "link/vbrick/PtyResponder.h"

#include <gtest/gtest.h>

class GoneBrick {
public:
    enum class Place { VirtualBrick, TowerBrick };
    static constexpr Place kPlaces[] = {Place::VirtualBrick, Place::TowerBrick};
    static const char* name(Place p) { return p == Place::VirtualBrick ? "virtual brick" : "tower's brick"; }

    explicit GoneBrick(AppState& app) : ports(app, [this] { return ms; })
    {
        EXPECT_TRUE(responder.isOpen());
        ports.setDevicePath(TowerPort, responder.devicePath());
        ports.setTowerTiming(time.timing());
    }

    // The control talks to the brick at the place, which answers.
    void select(Place p)
    {
        mPlace = p;
        ports.setComPortNo(p == Place::VirtualBrick ? PortSelector::VirtualBrickPort : TowerPort);
        back();
        EXPECT_TRUE(ports.TowerCheck1());
    }
    void gone()
    {
        if (mPlace == Place::VirtualBrick)
            ports.virtualBrick().setOn(false);
        else
            responder.setSilent(true);
    }
    // Back in range, switched on.
    void back()
    {
        if (mPlace == Place::VirtualBrick) {
            if (!ports.virtualDevice().isOn())
                ports.virtualDevice().pressOnOff();
        } else {
            responder.setSilent(false);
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

#include "SpringTankModel.h"

#include <gtest/gtest.h>

TEST (SpringTankModel, FlagsASpringThePickupsHearInOppositePhase)
{
    // the old tanks mixed their third spring with opposite signs, so it vanished from the mono sum
    auto tank = SpringTankModel::accutronics (44100);
    tank.leftMix = { 1.0, 0.35, 0.7 };
    tank.rightMix = { 0.35, 1.0, -0.7 };

    const auto figures = SpringTankModel (tank).measureSprings();
    ASSERT_EQ (figures.size(), 3u);
    EXPECT_GT (figures[0].monoDb, -2.0);
    EXPECT_GT (figures[1].monoDb, -2.0);
    EXPECT_LT (figures[2].monoDb, -60.0);
}

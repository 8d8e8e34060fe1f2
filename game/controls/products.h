// The farm products, in stored order: what tiles yield, the combine carries, the silo keeps
// and the market buys.
#pragma once

namespace furrow {

enum class ProductNames { Wheat = 0, Corn = 1, Rice = 2, Milk = 3, Meat = 4, Null = 5 };

}  // namespace furrow

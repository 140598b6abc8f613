// Settling velocity of the grains by the formula of Gibbs, Matthews and Link
// (1971), shared by the thresholds, the transport formulas (SI) and the Smith
// concentration profile (CGS).
#pragma once

namespace shoalrun {

enum class UnitSystem { SI, CGS };

// D50 grain diameter, GRAV gravity, RHOW fluid density, DRHO submerged density
// RHOS - RHOW, VISC dynamic viscosity, all in the units of `units`.
double settlingVelocity(double D50, double GRAV, double RHOW, double DRHO, double VISC,
                        UnitSystem units);

// The dynamic viscosity of sea water used by the SI formulas, 0.0013 kg/(m s).
inline constexpr double VISC_SI = 0.0013;

}  // namespace shoalrun

"""CF conventions in and out: the run values recognised by their CF standard
names and common hindcast names (directions *from* turned into the model's
*towards*, eastward/northward components into a speed and a direction), the
units of a variable checked where it gives them, and the attributes of the
results (UDUNITS units, standard names, flag variables, global attributes)."""
import datetime
import re

import numpy as np

# The inputs by CF standard name. A source is (input, kind): "as is" takes the
# values unchanged; "from" is a direction the waves come from, turned by 180
# degrees; "east"/"north" are velocity components, turned into current_speed
# and current_direction together.
STANDARD_NAMES_IN = {
    "sea_floor_depth_below_sea_surface": ("depth", "as is"),
    "sea_surface_wave_significant_height": ("wave_height", "as is"),
    "sea_surface_wave_period_at_variance_spectral_density_maximum": ("wave_period", "as is"),
    "sea_surface_wave_from_direction": ("wave_direction", "from"),
    "sea_surface_wave_to_direction": ("wave_direction", "as is"),
    "sea_water_speed": ("current_speed", "as is"),
    "direction_of_sea_water_velocity": ("current_direction", "as is"),
    "eastward_sea_water_velocity": ("current_speed", "east"),
    "northward_sea_water_velocity": ("current_speed", "north"),
}

# Variable names of common hindcast products, each with the CF standard name
# its product documents for it. Only these names are taken without a
# standard_name attribute; any other name is left alone.
HINDCAST_NAMES = {
    # reanalysis waves (short names)
    "swh": "sea_surface_wave_significant_height",
    "pp1d": "sea_surface_wave_period_at_variance_spectral_density_maximum",
    "mwd": "sea_surface_wave_from_direction",
    # ocean-forecast-service waves
    "VHM0": "sea_surface_wave_significant_height",
    "VTPK": "sea_surface_wave_period_at_variance_spectral_density_maximum",
    "VMDR": "sea_surface_wave_from_direction",
    # ocean-model currents and depth
    "uo": "eastward_sea_water_velocity",
    "vo": "northward_sea_water_velocity",
    "deptho": "sea_floor_depth_below_sea_surface",
}

# The units a value may be given in (the spellings of one unit); a variable
# that gives other units is an error, never converted by guess.
_METRE = {"m", "meter", "meters", "metre", "metres"}
_SECOND = {"s", "sec", "second", "seconds"}
_SPEED = {"m s-1", "m/s", "m s**-1", "m s^-1", "m.s-1", "m*s-1", "m sec-1", "meter second-1",
          "meters second-1", "metre second-1", "metres second-1", "meter/second", "meters/second",
          "metres per second", "meters per second"}
_DEGREE = {"degree", "degrees", "degree_true", "degrees_true", "degreet", "degree true",
           "degrees true", "deg", "°"}
_DENSITY = {"kg m-3", "kg/m3", "kg/m^3", "kg m**-3", "kg.m-3"}
ACCEPTED_UNITS = {
    "depth": _METRE, "current_height": _METRE, "wave_height": _METRE, "grain_size": _METRE,
    "roughness_height": _METRE, "wave_period": _SECOND, "current_speed": _SPEED,
    "current_direction": _DEGREE, "wave_direction": _DEGREE,
    "sediment_density": _DENSITY, "water_density": _DENSITY,
    "settling_velocity": _SPEED, "erosion_stress": {"Pa", "pascal", "N m-2", "N/m2"},
    "deposition_stress": {"Pa", "pascal", "N m-2", "N/m2"},
}
# The components are speeds.
_COMPONENT_UNITS = _SPEED


def _norm_units(units):
    return re.sub(r"\s+", " ", str(units).strip())


def check_units(input_name, variable, units, accepted=None):
    """A ValueError naming the variable when its units are not those of the
    input (units None: nothing to check)."""
    if units is None:
        return
    accepted = ACCEPTED_UNITS.get(input_name) if accepted is None else accepted
    if accepted is None:
        return
    u = _norm_units(units)
    if u in accepted or u.lower() in {a.lower() for a in accepted}:
        return
    want = sorted(accepted, key=len)[0]
    raise ValueError(f"variable {variable!r} ({input_name}): units {units!r}, expected {want!r} "
                     "(values are not converted between units; convert them first)")


def resolve(candidates, taken):
    """Which variables stand for which inputs.

    candidates  {variable name: (standard_name or None)} of the data
    taken       the inputs already given by their own names or by keyword

    Returns {input: (kind, [variable, ...])}: kind "as is" or "from" with
    one variable, "components" with the eastward and northward variable.
    A standard_name attribute decides; a variable without one counts by its
    name only when the name is one of HINDCAST_NAMES. Two variables for one
    input are an error naming both."""
    found = {}  # input -> list of (kind, variable, standard_name)
    for var, std in candidates.items():
        if std is None:
            std = HINDCAST_NAMES.get(var) if isinstance(var, str) else None
            if std is None and isinstance(var, str) and var in STANDARD_NAMES_IN:
                std = var  # a column named by its standard name
        if std is None or STANDARD_NAMES_IN.get(std) is None:
            continue
        name, kind = STANDARD_NAMES_IN[std]
        found.setdefault(name, []).append((kind, var, std))
    out = {}
    for name, items in found.items():
        if name in taken:
            continue
        if name == "current_speed":
            speed = [i for i in items if i[0] == "as is"]
            east = [i for i in items if i[0] == "east"]
            north = [i for i in items if i[0] == "north"]
            for group in (speed, east, north):
                if len(group) > 1:
                    raise ValueError(f"variables {group[0][1]!r} and {group[1][1]!r} are both "
                                     f"{group[0][2]}: name the one to take (current_speed=...)")
            if east or north:
                if speed:
                    raise ValueError(f"variable {speed[0][1]!r} ({speed[0][2]}) and the velocity "
                                     f"components {(east or north)[0][1]!r} are both given: name "
                                     "the one to take (current_speed=...)")
                if not (east and north):
                    have = (east or north)[0]
                    raise ValueError(f"variable {have[1]!r} ({have[2]}) has no "
                                     f"{'northward' if east else 'eastward'} partner: both "
                                     "components are needed for a current")
                if "current_direction" in taken:
                    raise ValueError("current_direction is given, and the current as eastward and "
                                     f"northward components ({east[0][1]!r}, {north[0][1]!r}); "
                                     "give the speed as well or leave the direction out")
                out["current_speed"] = ("components", [east[0][1], north[0][1]])
                continue
            out["current_speed"] = ("as is", [speed[0][1]])
            continue
        if len(items) > 1:
            raise ValueError(f"variables {items[0][1]!r} ({items[0][2]}) and {items[1][1]!r} "
                             f"({items[1][2]}) both give {name}: name the one to take ({name}=...)")
        kind, var, _ = items[0]
        out[name] = (kind, [var])
    if "current_direction" in out and out.get("current_speed", ("",))[0] == "components":
        raise ValueError(f"variable {out['current_direction'][1][0]!r} gives the current's direction "
                         "and the components give another: name the one to take")
    return out


def conversion_note(name, kind, variables, standard_names):
    """One line saying how an input was formed from the variables."""
    if kind == "components":
        e, n = variables
        return (f"current_speed = hypot({e}, {n}) and current_direction = atan2({e}, {n}) in "
                f"degrees clockwise from north, 0 to 360 (from eastward_sea_water_velocity and "
                f"northward_sea_water_velocity)")
    (v,) = variables
    if kind == "from":
        return (f"{name} = ({v} + 180) mod 360 ({standard_names.get(v) or 'direction from'}: the "
                "direction the waves come from turned into the direction they travel towards)")
    return f"{name} = {v} ({standard_names.get(v) or v})"


def towards(from_direction):
    """A direction the waves come from as the direction they travel
    towards, 0 <= d < 360 (any array type that supports % and +)."""
    return (from_direction + 180.0) % 360.0


def speed_and_direction(east, north, np_like=np):
    """Speed and the direction towards which the flow goes (degrees
    clockwise from true north, 0 <= d < 360) of velocity components."""
    speed = np_like.hypot(east, north)
    direction = np_like.degrees(np_like.arctan2(east, north)) % 360.0
    return speed, direction


# The results' units as UDUNITS writes them, from the table's units.
UDUNITS = {
    "m": "m", "m/s": "m s-1", "s": "s", "rad": "rad", "-": "1", "%": "percent", "Pa": "Pa",
    "kg/m3": "kg m-3", "ppm": "ppm", "kg/s/m": "kg m-1 s-1", "m3/s/m": "m2 s-1", "m3/m": "m2",
    "degrees true": "degree",
}

# CF standard names of the columns that have one.
STANDARD_NAMES_OUT = {
    "depth": "sea_floor_depth_below_sea_surface",
    "current_speed": "sea_water_speed",
    "current_direction": "direction_of_sea_water_velocity",
    "wave_direction": "sea_surface_wave_to_direction",
    "water_density": "sea_water_density",
}

DIRECTION_COMMENTS = {
    "current_direction": "degrees clockwise from true north, the direction the current flows towards",
    "wave_direction": "degrees clockwise from true north, the direction the waves travel towards "
                      "(only its axis matters to the model)",
    "direction": "degrees clockwise from true north, the direction the net transport goes towards",
}
VECTOR_COMMENT = ("component of a transport vector: the rate times the sine (east) or cosine "
                  "(north) of its direction towards, clockwise from true north (a negative rate "
                  "points against the direction)")

# The status of a run as a flag variable.
STATUS_CODES = {"computed": 0, "rejected": 1, "not_computable": 2, "unreadable": 3, "missing": 4}
STATUS_NAMES = {v: k for k, v in STATUS_CODES.items()}

REFERENCES = (
    "Engelund and Hansen (1967); Einstein (1950) and Brown (1950); Bagnold (1963) and Gadd et al. "
    "(1978); Yalin (1963); Ackers and White (1973); Smith (1977); Grant and Madsen (1979); "
    "Soulsby (1997), Dynamics of marine sands")


def status_codes(status):
    """The status texts of a block as int8 codes of STATUS_CODES."""
    status = np.asarray(status, dtype=object)
    codes = np.full(status.shape, -1, dtype=np.int8)
    for name, code in STATUS_CODES.items():
        codes[status == name] = code
    if (codes < 0).any():
        raise RuntimeError(f"unknown status {status[codes < 0][0]!r}")
    return codes


def variable_attrs(field):
    """The CF attributes of a column of the table of fields."""
    attrs = {"long_name": field.meaning}
    if field.name == "status":
        return {"long_name": field.meaning,
                "flag_values": np.array(sorted(STATUS_NAMES), dtype=np.int8),
                "flag_meanings": " ".join(STATUS_NAMES[k] for k in sorted(STATUS_NAMES))}
    if field.type == "boolean":
        return {"long_name": field.meaning, "flag_values": np.array([0, 1], dtype=np.int8),
                "flag_meanings": f"not_{field.name} {field.name}"}
    if field.type != "text":
        attrs["units"] = UDUNITS.get(field.unit, field.unit)
    if field.name in STANDARD_NAMES_OUT:
        attrs["standard_name"] = STANDARD_NAMES_OUT[field.name]
    if field.name in DIRECTION_COMMENTS:
        attrs["comment"] = DIRECTION_COMMENTS[field.name]
    elif field.name.endswith("_east") or field.name.endswith("_north"):
        attrs["comment"] = VECTOR_COMMENT
    elif field.unit == "ppm":
        attrs["comment"] = "parts per million by mass (mg/l)"
    if field.record_name:
        attrs["record_name"] = field.record_name
    return attrs


def global_attrs(version, previous=None, what="shoalrun.compute_dataset", conversions=()):
    """The global attributes of a result: the conventions, where it comes
    from, and the history of the input continued."""
    previous = dict(previous or {})
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    line = f"{now}: {what} (shoalrun {version})"
    history = previous.get("history")
    attrs = {
        "Conventions": "CF-1.8",
        "title": "Sediment transport on a continental shelf under waves and a current",
        "source": f"shoalrun {version}" + (f"; inputs: {previous['source']}" if previous.get("source") else ""),
        "history": f"{history}\n{line}" if history else line,
        "references": REFERENCES,
    }
    if previous.get("title"):
        attrs["comment"] = f"inputs: {previous['title']}"
    if conversions:
        attrs["input_conversions"] = "\n".join(conversions)
    return attrs

"""Space-group pieces that the fixture scripts share, from gemmi (Debian
package python3-gemmi): the 230 groups in the settings and spelling of the
program's symbol grammar, and the set of indices a reflection shares its
powder line with. The scripts import it from tools/ when run with
/usr/bin/python3 from the project root."""
import gemmi

# Groups given with the second origin choice (origin at the centre of
# symmetry).
TWO_ORIGINS = {48, 50, 59, 68, 70, 85, 86, 88, 125, 126, 129, 130, 133, 134,
               137, 138, 141, 142, 201, 203, 222, 224, 227, 228}


def group(n):
    sg = gemmi.find_spacegroup_by_number(n)
    if n in TWO_ORIGINS:
        sg = gemmi.SpaceGroup(sg.hm + ':2')
    return sg


def symbol(sg):
    s = sg.hm.lower()
    if sg.crystal_system_str() == 'cubic':
        s = s.replace(' -3', ' 3')
    return s


def friedelorbit(symops, hkl):
    """The indices equivalent to hkl under the rotations of symops and
    Friedel's law."""
    orbit = set()
    for op in symops:
        e = tuple(op.apply_to_hkl(list(hkl)))
        orbit.add(e)
        orbit.add(tuple(-v for v in e))
    return orbit

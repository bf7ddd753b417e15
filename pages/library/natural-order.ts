// The order a coach expects of file names: numbers by value ("2 Beam" before "10 Floor"), case
// and accents ignored, and the same order every time the same files come in.

const byBase = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
// Names equal to the eye ("floor.wav", "Floor.wav") still get a fixed order between them.
const byVariant = new Intl.Collator(undefined, { numeric: true, sensitivity: "variant" });

export function compareNaturally(a: string, b: string): number {
  return byBase.compare(a, b) || byVariant.compare(a, b);
}

/** A sorted copy; items whose names are the same keep their given order. */
export function sortByName<T>(items: readonly T[], name: (item: T) => string): T[] {
  return items
    .map((item, index) => ({ item, index, name: name(item) }))
    .sort((a, b) => compareNaturally(a.name, b.name) || a.index - b.index)
    .map(({ item }) => item);
}

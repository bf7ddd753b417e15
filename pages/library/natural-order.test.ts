import { describe, expect, it } from "vitest";
import { compareNaturally, sortByName } from "./natural-order";

describe("file names in natural order", () => {
  it.each([
    [
      "numbers by value",
      ["10 Floor", "2 Beam", "11 bars", "1 Vault"],
      ["1 Vault", "2 Beam", "10 Floor", "11 bars"],
    ],
    [
      "case ignored",
      ["beam.wav", "Bars.wav", "FLOOR.wav", "apparatus.wav"],
      ["apparatus.wav", "Bars.wav", "beam.wav", "FLOOR.wav"],
    ],
    [
      "numbers inside a name",
      ["Track 10.mp3", "Track 9.mp3", "Track 1.mp3"],
      ["Track 1.mp3", "Track 9.mp3", "Track 10.mp3"],
    ],
    ["leading zeros and their value", ["010 b", "9 a", "02 c"], ["02 c", "9 a", "010 b"]],
    ["digits before letters", ["b", "3", "a"], ["3", "a", "b"]],
    [
      "a shorter name first",
      ["Floor music.wav", "Floor.wav", "Floor"],
      ["Floor", "Floor music.wav", "Floor.wav"],
    ],
    ["accents do not set letters apart", ["Étude", "Eau", "Ezra"], ["Eau", "Étude", "Ezra"]],
  ])("%s", (_case, given, expected) => {
    expect(sortByName(given, (name) => name)).toEqual(expected);
    // Any starting order gives the same answer.
    expect(sortByName([...given].reverse(), (name) => name)).toEqual(expected);
  });

  it("orders names that differ only in case the same way from either side", () => {
    expect(Math.sign(compareNaturally("floor.wav", "Floor.wav"))).toBe(
      -Math.sign(compareNaturally("Floor.wav", "floor.wav")),
    );
    expect(compareNaturally("floor.wav", "Floor.wav")).not.toBe(0);
    expect(sortByName(["Floor.wav", "floor.wav"], (n) => n)).toEqual(
      sortByName(["floor.wav", "Floor.wav"], (n) => n),
    );
  });

  it("keeps items of the same name in their given order", () => {
    const items = [
      { name: "b.mp3", from: "Sub 1" },
      { name: "a.mp3", from: "Sub 1" },
      { name: "b.mp3", from: "Sub 2" },
      { name: "a.mp3", from: "Sub 2" },
    ];
    expect(sortByName(items, (item) => item.name).map((i) => `${i.from}/${i.name}`)).toEqual([
      "Sub 1/a.mp3",
      "Sub 2/a.mp3",
      "Sub 1/b.mp3",
      "Sub 2/b.mp3",
    ]);
    expect(items[0]!.name).toBe("b.mp3");
  });
});

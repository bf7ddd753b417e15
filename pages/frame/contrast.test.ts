// The contrast of the player's text, computed from the style sheets the page build ships (out/):
// every rule that sets both a text colour and a background, and the pairs whose text and
// background come from different rules (a caption on a tinted row). WCAG AA: 4.5:1, or 3:1 for
// large text (24 px, or 18.66 px bold).
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import postcss from "postcss";
import { describe, expect, it } from "vitest";
import { coloursIn, contrast, over, parseColour, type Rgba } from "../testing/colour-contrast";

const SHIPPED = resolve(__dirname, "../../out/_app/static");

interface Rule {
  selector: string;
  declarations: Map<string, string>;
}

function shippedRules(): Rule[] {
  if (!existsSync(SHIPPED)) throw new Error(`no page build at ${SHIPPED}: run make build first`);
  const rules: Rule[] = [];
  for (const file of readdirSync(SHIPPED).filter((f) => f.endsWith(".css"))) {
    postcss.parse(readFileSync(join(SHIPPED, file), "utf8")).walkRules((rule) => {
      const declarations = new Map<string, string>();
      rule.walkDecls((d) => void declarations.set(d.prop, d.value));
      for (const selector of rule.selectors)
        rules.push({ selector: normal(selector), declarations });
    });
  }
  return rules;
}

const normal = (selector: string) =>
  selector
    .replace(/\s*([>+~])\s*/g, "$1")
    .replace(/\s+/g, " ")
    .trim();

const rules = shippedRules();
const variables = new Map<string, string>();
for (const rule of rules.filter((r) => r.selector === ":root")) {
  for (const [name, value] of rule.declarations)
    if (name.startsWith("--")) variables.set(name, value);
}

function resolved(value: string, depth = 0): string {
  if (depth > 8) return value;
  return value.replace(/var\((--[\w-]+)(?:,\s*([^)]*))?\)/g, (_, name: string, fallback?: string) =>
    resolved(variables.get(name) ?? fallback ?? "", depth + 1),
  );
}

/** The last value the shipped sheets give `property` under exactly `selector`. */
function declared(selector: string, property: string): string | undefined {
  const wanted = normal(selector);
  const matching = rules.filter((r) => r.selector === wanted);
  if (matching.length === 0) throw new Error(`no shipped rule for ${selector}`);
  const value = matching
    .map((r) => r.declarations.get(property))
    .filter(Boolean)
    .at(-1);
  return value === undefined ? undefined : resolved(value);
}

const PAGE = parseColour("#020617")!;
/** An image drawn small and once (a select's chevron, in padding the text never reaches). */
const glyphImage = (rule: Rule) =>
  /no-repeat/.test(rule.declarations.get("background-repeat") ?? "") &&
  /^\d+px \d+px/.test(rule.declarations.get("background-size") ?? "");
const background = (rule: Rule) =>
  ["background", "background-color", ...(glyphImage(rule) ? [] : ["background-image"])]
    .map((p) => rule.declarations.get(p))
    .filter((v): v is string => v !== undefined)
    .map((v) => resolved(v))
    .at(-1);

/** The lowest ratio of `text` over each colour of the top layer, each laid over those below. */
function lowest(text: Rgba, layers: Rgba[][]): number {
  let beneath: Rgba[] = [PAGE];
  for (const layer of layers) beneath = layer.flatMap((c) => beneath.map((b) => over(c, b)));
  return Math.min(...beneath.map((b) => contrast(over(text, b), b)));
}

function large(rule: Rule): boolean {
  const size = parseFloat(rule.declarations.get("font-size") ?? "0");
  const weight = Number(rule.declarations.get("font-weight") ?? 400);
  return size >= 24 || (size >= 18.66 && weight >= 700);
}

describe("text contrast in the shipped style sheets", () => {
  // A rule's own text on its own background, wherever it is drawn.
  const own = rules.flatMap((rule) => {
    const text = parseColour(resolved(rule.declarations.get("color") ?? ""));
    const fill = background(rule);
    // Disabled controls are exempt; the text of gradient headings is the gradient (below).
    if (!text || text.a === 0 || !fill || /:disabled/.test(rule.selector)) return [];
    const stops = coloursIn(fill);
    if (stops.length === 0) return [];
    return [
      { selector: rule.selector, ratio: lowest(text, [stops]), floor: large(rule) ? 3 : 4.5 },
    ];
  });

  it("finds the pairs to check", () => {
    expect(own.length).toBeGreaterThan(40);
  });

  it.each(own)("$selector: $ratio against $floor", ({ ratio, floor }) => {
    expect(ratio).toBeGreaterThanOrEqual(floor);
  });

  // Text from one rule on layers from others: [what, text selector, layers bottom to top, floor].
  it.each<[string, string, string[], number]>([
    [
      "the Duration caption on the current queue row",
      ".queue-duration-caption",
      [".panel", ".queue-editor-rows .queue-row.is-current"],
      4.5,
    ],
    [
      "the Duration caption on a queue row",
      ".queue-duration-caption",
      [".panel", ".queue-editor-rows .queue-row"],
      4.5,
    ],
    [
      "the compact Duration caption on the current row",
      ".dim",
      [".panel", ".up-next-row.is-current"],
      4.5,
    ],
    ["Start Session", ".session-button", [".look-start"], 4.5],
    ["Pause Session", ".session-button", [".look-pause"], 4.5],
    ["the gap's session button", ".session-button", [".look-countdown"], 4.5],
    [
      "a confirmation's orange answer",
      ".dialog-button.confirm",
      [".dialog", ".dialog-button.confirm.confirm-orange"],
      4.5,
    ],
    [
      "a confirmation's cyan answer",
      ".dialog-button.confirm",
      [".dialog", ".dialog-button.confirm.confirm-cyan"],
      4.5,
    ],
    [
      "a confirmation's gradient answer",
      ".dialog-button.confirm",
      [".dialog", ".dialog-button.confirm.confirm-gradient"],
      4.5,
    ],
    [
      "a confirmation's danger answer",
      ".dialog-button.confirm.confirm-danger",
      [".dialog", ".dialog-button.confirm.confirm-danger"],
      4.5,
    ],
    ["the bottom bar's captions", ".bar-caption", [".bottom-bar"], 4.5],
    ["the session overview's captions", ".overview-caption", [".panel", ".overview-tile"], 4.5],
  ])("%s", (_, textSelector, layerSelectors, floor) => {
    const text = parseColour(declared(textSelector, "color") ?? "");
    expect(text, `${textSelector} has no colour`).not.toBeNull();
    const layers = layerSelectors.map((s) => {
      const rule = rules
        .filter((r) => r.selector === normal(s))
        .map(background)
        .filter(Boolean)
        .at(-1);
      expect(rule, `${s} has no background`).toBeDefined();
      return coloursIn(rule!);
    });
    expect(lowest(text!, layers)).toBeGreaterThanOrEqual(floor);
  });

  // Gradient text takes its colours from the gradient, on the page's dark background.
  it.each([".gradient-text", ".coach-figure-big.is-countdown", ".coach-cover-digits"])(
    "%s",
    (selector) => {
      const stops = coloursIn(
        declared(selector, "background") ?? declared(selector, "background-image") ?? "",
      );
      expect(stops.length).toBeGreaterThan(1);
      expect(Math.min(...stops.map((s) => contrast(over(s, PAGE), PAGE)))).toBeGreaterThanOrEqual(
        4.5,
      );
    },
  );
});

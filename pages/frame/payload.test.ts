import { describe, expect, it } from "vitest";
import { answer } from "../testing/fake-response";
import {
  encodePayload,
  parsePayload,
  parseSegment,
  payloadBody,
  payloadUrl,
  segmentUrl,
  type RoutePayload,
} from "./payload";

const payload: RoutePayload = {
  buildId: "b1",
  route: "/login",
  head: { title: "T", description: "D", noindex: false },
  html: "<main>Log in</main>",
};

describe("payload addresses", () => {
  it.each([
    ["/", "/index.txt"],
    ["/login", "/login.txt"],
    ["/signup/success", "/signup/success.txt"],
    ["/login/", "/login/index.txt"],
    ["/login?next=%2F#top", "/login.txt"],
    ["/signup#form", "/signup.txt"],
    ["", "/index.txt"],
  ])("%j is fetched as %j", (target, url) => {
    expect(payloadUrl(target)).toBe(url);
  });

  it.each([
    ["/", "__tree", "/__tree.txt"],
    ["/", "index", "/index.txt"],
    ["/login", "__tree", "/login/__tree.txt"],
    ["/login/", "index", "/login/index.txt"],
    ["/signup/success?x=1", "__page", "/signup/success/__page.txt"],
  ] as const)("segment of %j named %j is %j", (target, segment, url) => {
    expect(segmentUrl(target, segment)).toBe(url);
  });
});

describe("payload acceptance", () => {
  const body = encodePayload(payload);

  it.each([
    ["text/plain", 200, body],
    ["text/plain; charset=utf-8", 200, body],
    ["Text/Plain", 200, body],
    ["text/x-rivo-route", 200, body],
    ["text/x-rivo-route; charset=utf-8", 203, body],
  ])("accepts %j with status %i", async (type, status, text) => {
    expect(await payloadBody(answer(status, type, text))).toBe(text);
  });

  it.each([
    ["the start page answering a missing payload", 200, "text/html", "<!DOCTYPE html><html>"],
    ["JSON", 200, "application/json", body],
    ["no content type", 200, null, body],
    ["a plain-text body preceded by another type", 200, "application/text/plain", body],
    ["an empty body", 200, "text/plain", ""],
    ["no content", 204, "text/plain", ""],
    ["a missing file", 404, "text/plain", body],
    ["a failed serving", 500, "text/plain", "asset not found: /x.txt"],
    ["a redirect", 302, "text/plain", body],
  ])("rejects %s", async (_case, status, type, text) => {
    expect(await payloadBody(answer(status, type, text))).toBeNull();
  });
});

describe("payload text", () => {
  it("round-trips and keeps markup out of an enclosing script element", () => {
    const tricky = { ...payload, html: "</script><script>alert(1)</script><!--" };
    const text = encodePayload(tricky);
    expect(text).not.toMatch(/<\/script|<!--/i);
    expect(parsePayload(text)).toEqual(tricky);
  });

  it.each([
    ["HTML", "<!DOCTYPE html><html></html>"],
    ["not an object", "[1,2]"],
    ["truncated", encodePayload(payload).slice(0, 40)],
    ["without a build id", JSON.stringify({ ...payload, buildId: undefined })],
    ["without a head", JSON.stringify({ ...payload, head: null })],
    ["with a head missing its title", JSON.stringify({ ...payload, head: { description: "D" } })],
    ["a segment", JSON.stringify({ buildId: "b1", route: "/", segment: "__tree", data: {} })],
  ])("is not a payload when %s", (_case, text) => {
    expect(parsePayload(text)).toBeNull();
  });

  it.each([
    ["an unknown segment", { buildId: "b1", route: "/", segment: "__other" }],
    ["no route", { buildId: "b1", segment: "__tree" }],
  ])("is not a segment with %s", (_case, value) => {
    expect(parseSegment(JSON.stringify(value))).toBeNull();
  });
});

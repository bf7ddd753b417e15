// Route payloads: the plain-text files that let a route change render the target inside the
// loaded frame. Each carries the identity of the page build that wrote it.

/** Content type a payload may be announced with besides "text/plain". */
export const PAYLOAD_CONTENT_TYPE = "text/x-rivo-route";

/** Sent with every payload request; the serving ignores it. */
export const ROUTE_REQUEST_HEADERS: Readonly<Record<string, string>> = {
  Accept: `${PAYLOAD_CONTENT_TYPE}, text/plain`,
  "RIVO-Route": "1",
};

/** Id of the element of a page file holding its embedded payload. */
export const PAYLOAD_ELEMENT_ID = "rivo-payload";

export interface RouteHead {
  title: string;
  description: string;
  noindex: boolean;
}

export interface RoutePayload {
  buildId: string;
  /** Key of the route in the route table, e.g. "/signup/success". */
  route: string;
  head: RouteHead;
  /** The route's first rendering, as in its page file. */
  html: string;
}

/** Segment payloads, used for prefetching; "index" is a copy of the full payload. */
export const SEGMENTS = ["index", "__head", "__tree", "__page"] as const;
export type SegmentName = (typeof SEGMENTS)[number];

export interface SegmentPayload {
  buildId: string;
  route: string;
  segment: SegmentName;
  data: unknown;
}

/** The parts of a fetch answer the router looks at. */
export interface FetchedResponse {
  ok: boolean;
  status: number;
  headers: { get(name: string): string | null };
  text(): Promise<string>;
}

/** Path part of a same-origin target: query and fragment never name a payload. */
export function pathOf(target: string): string {
  const end = target.search(/[?#]/);
  const path = end === -1 ? target : target.slice(0, end);
  return path === "" ? "/" : path;
}

/** "/login" → "/login.txt"; a path ending in "/" asks for the folder's "index.txt". */
export function payloadUrl(target: string): string {
  const path = pathOf(target);
  return path.endsWith("/") ? `${path}index.txt` : `${path}.txt`;
}

/** Folder of a route's segment payloads: "" for the start page (the root), else the route path. */
export function segmentFolder(target: string): string {
  return pathOf(target).replace(/\/+$/, "");
}

export function segmentUrl(target: string, segment: SegmentName): string {
  return `${segmentFolder(target)}/${segment}.txt`;
}

// "<" is escaped so a payload can sit inside a <script> element of its page file unchanged.
function encode(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}

export function encodePayload(payload: RoutePayload): string {
  return encode(payload);
}

export function encodeSegment(segment: SegmentPayload): string {
  return encode(segment);
}

function parseObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

function isHead(value: unknown): value is RouteHead {
  if (typeof value !== "object" || value === null) return false;
  const head = value as Record<string, unknown>;
  return (
    typeof head.title === "string" &&
    typeof head.description === "string" &&
    typeof head.noindex === "boolean"
  );
}

/** The payload in a text, or null when the text is not one (e.g. the start page's HTML). */
export function parsePayload(text: string): RoutePayload | null {
  const value = parseObject(text);
  if (
    value === null ||
    typeof value.buildId !== "string" ||
    typeof value.route !== "string" ||
    typeof value.html !== "string" ||
    !isHead(value.head)
  ) {
    return null;
  }
  return { buildId: value.buildId, route: value.route, head: value.head, html: value.html };
}

export function parseSegment(text: string): SegmentPayload | null {
  const value = parseObject(text);
  if (
    value === null ||
    typeof value.buildId !== "string" ||
    typeof value.route !== "string" ||
    !SEGMENTS.includes(value.segment as SegmentName)
  ) {
    return null;
  }
  return {
    buildId: value.buildId,
    route: value.route,
    segment: value.segment as SegmentName,
    data: value.data,
  };
}

/**
 * The body of an answer that may hold a payload, or null when it cannot: a failed status, a
 * content type other than a payload's, or an empty body. The serving answers a payload that does
 * not exist with the start page as "text/html", which lands here as null.
 */
export async function payloadBody(response: FetchedResponse): Promise<string | null> {
  if (!response.ok || response.status < 200 || response.status > 299) return null;
  const type = (response.headers.get("content-type") ?? "").trim().toLowerCase();
  if (!type.startsWith(PAYLOAD_CONTENT_TYPE) && !type.startsWith("text/plain")) return null;
  const body = await response.text();
  return body.length > 0 ? body : null;
}

import type { FetchedResponse } from "../frame/payload";

/** A fetch answer for tests: status, content type and body. */
export function answer(status: number, type: string | null, body: string): FetchedResponse {
  return {
    ok: status >= 200 && status <= 299,
    status,
    headers: { get: (name) => (name.toLowerCase() === "content-type" ? type : null) },
    text: () => Promise.resolve(body),
  };
}

export type FetchLike = (input: string, init?: RequestInit) => Promise<Response>;

/**
 * POSTs body as JSON to one of the shell's routes and answers its JSON reply (a
 * reply that is not JSON comes back as its text). A failed status rejects with
 * the shell's own message when it sent one, else with the route and status.
 */
export async function postJson(
  fetchImpl: FetchLike,
  route: string,
  body: object,
): Promise<unknown> {
  const response = await fetchImpl(route, {
    method: 'POST',
    body: JSON.stringify(body),
    headers: { 'Content-Type': 'application/json' },
  });
  const text = await response.text();
  let value: unknown = null;
  try {
    value = text.trim() === '' ? null : JSON.parse(text);
  } catch {
    value = text;
  }
  if (!response.ok) {
    throw new Error(
      typeof value === 'string' && value !== '' ? value : `${route} (${response.status})`,
    );
  }
  return value;
}

/** One repository found by ghq, as `list_repositories` answers it. */
export interface RepositoryInfo {
  name: string
  path: string
}

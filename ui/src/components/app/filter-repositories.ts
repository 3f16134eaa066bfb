import type { RepositoryInfo } from '@/lib/repository-info'

/** Keeps the repositories whose name or path holds the search text, ignoring case; order stays. */
export function filterRepositories(
  repositories: RepositoryInfo[],
  searchText: string,
): RepositoryInfo[] {
  if (searchText === '') return repositories
  const needle = searchText.toLowerCase()
  return repositories.filter(
    (repo) =>
      repo.name.toLowerCase().includes(needle) || repo.path.toLowerCase().includes(needle),
  )
}
